#pragma once

// libcurl set up for the whole program and released at its end. Its set-up is not safe
// while another thread might use it, so main makes one before any exchange and before the
// sound or host threads of the platform layer start.
class CurlLibrary
{
public:
    CurlLibrary();
    ~CurlLibrary();
    CurlLibrary(const CurlLibrary &) = delete;
    CurlLibrary &operator=(const CurlLibrary &) = delete;

    bool ready() const { return m_ready; }

private:
    bool m_ready = false;
};
