// The day list: any bytes parse; a record's fields survive a line round trip, and the
// rewrite or removal of one record keeps every byte around it.
#include "FuzzInput.h"
#include "daylist/ListRecord.h"
#include "daylist/ReceptionList.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const bool remove = input.choice(2) == 1;
    const QByteArray newCall = input.until('\n');
    const QByteArray text = input.rest();

    for (const QByteArray &line : text.split('\n')) {
        QByteArray content = line;
        if (content.endsWith('\r'))
            content.chop(1);
        const auto record = ListRecord::fromLine(content);
        if (!record)
            continue;
        // A rebuilt record reads back field for field.
        const QByteArray rebuilt = record->toLine();
        FUZZ_CHECK(rebuilt.endsWith("\t\r\n") && rebuilt.count('\t') == ListRecord::kFieldCount);
        const auto again = ListRecord::fromLine(rebuilt.chopped(2));
        FUZZ_CHECK(again);
        for (int field = 0; field < ListRecord::kFieldCount; ++field)
            FUZZ_CHECK(again->field(ListRecord::Field(field)) == record->field(ListRecord::Field(field)));

        // Rewrite the first record under its key: the bytes around it stay.
        const QByteArray key =
            ListRecord::keyText(record->field(ListRecord::Number), record->field(ListRecord::IssuedAt));
        const auto span = FindRecord(text, key);
        if (!span)
            continue;
        FUZZ_CHECK(span->start >= 0 && span->start <= span->end && span->end <= text.size());
        auto changed = ListRecord::fromLine(RecordLine(text, *span));
        if (!changed)
            continue;
        changed->setField(ListRecord::CalledAt, QString::fromLatin1(newCall));
        // The value set cannot split the record; the other fields keep their bytes.
        const QString setValue = changed->field(ListRecord::CalledAt);
        FUZZ_CHECK(!setValue.contains(u'\t') && !setValue.contains(u'\r') && !setValue.contains(u'\n'));
        FUZZ_CHECK(!changed->toLine().chopped(1).contains('\n'));
        const QByteArray result = remove ? RemoveRecord(text, *span) : ReplaceRecord(text, *span, *changed);
        FUZZ_CHECK(result.startsWith(text.left(span->start)));
        FUZZ_CHECK(result.endsWith(text.mid(span->end)));
        if (!remove)
            FUZZ_CHECK(result.size() == span->start + changed->toLine().size() + (text.size() - span->end));
        break;
    }
    return 0;
}
