#include "text/TextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace {

class IconvHandle
{
public:
    IconvHandle(const char *from, const char *to) : m_handle(iconv_open(to, from)) {}
    ~IconvHandle()
    {
        if (isValid())
            iconv_close(m_handle);
    }
    IconvHandle(const IconvHandle &) = delete;
    IconvHandle &operator=(const IconvHandle &) = delete;

    bool isValid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_handle; }

private:
    iconv_t m_handle;
};

size_t utf8SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

bool isAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char byte) { return (byte & 0x80) == 0; });
}

} // namespace

QByteArray convertEncoding(const QByteArray &input, const char *from, const char *to,
                           const QByteArray &replacement)
{
    IconvHandle cd(from, to);
    const bool fromUtf8 = qstrcmp(from, "UTF-8") == 0;
    if (!cd.isValid() || input.isEmpty())
        return {};

    QByteArray output;
    output.reserve(input.size() * 2 + 16);
    char buffer[16384];
    char *in = const_cast<char *>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());

    // The input is handed over a window at a time: each call then looks at a bounded part
    // of it (a sanitizer's check of the whole rest at every call made a file with many bad
    // bytes take minutes).
    constexpr size_t kWindow = 64 * 1024;
    while (inLeft > 0) {
        char *out = buffer;
        size_t outLeft = sizeof buffer;
        size_t windowLeft = std::min(inLeft, kWindow);
        const size_t windowSize = windowLeft;
        const size_t result = iconv(cd.get(), &in, &windowLeft, &out, &outLeft);
        const bool lastWindow = windowSize == inLeft;
        inLeft -= windowSize - windowLeft;
        output.append(buffer, static_cast<qsizetype>(out - buffer));
        if (result != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        if (errno == EINVAL) { // a multibyte sequence cut by the window's end, or the input's
            if (lastWindow)
                break;
            if (windowLeft < windowSize)
                continue; // the next window starts with the whole sequence
        }
        // EILSEQ: not a character of the source encoding, or not representable in the target.
        // One replacement per character: a UTF-8 source skips the whole sequence.
        output.append(replacement);
        const size_t skip = fromUtf8 ? utf8SequenceLength(static_cast<unsigned char>(*in)) : 1;
        in += std::min(skip, inLeft);
        inLeft -= std::min(skip, inLeft);
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    }
    char *out = buffer;
    size_t outLeft = sizeof buffer;
    iconv(cd.get(), nullptr, nullptr, &out, &outLeft);
    output.append(buffer, static_cast<qsizetype>(out - buffer));
    return output;
}

QString fromCp932(const QByteArray &bytes)
{
    // Most fields are digits and times: ASCII is the same in code page 932 (0x5C and 0x7E
    // included), and needs no converter.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    return QString::fromUtf8(convertEncoding(bytes, "CP932", "UTF-8", QByteArray("\xEF\xBF\xBD")));
}

QByteArray toCp932(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    if (isAscii(utf8))
        return utf8;
    return convertEncoding(utf8, "UTF-8", "CP932", QByteArray("?"));
}
