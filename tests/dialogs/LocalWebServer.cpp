#include "LocalWebServer.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <cstdio>

namespace {

// The head of a body whose end is its connection's.
const char kOpenEndedHead[] = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n";
// A chunked head: every body byte after it must be framed by Chunk.
const char kChunkedHead[] =
    "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";

// Frames text as one chunk: its size in lower-case hex, CRLF, the text, CRLF. A 26-byte text gives
// "1a\r\n", the text and "\r\n". An empty text gives "0\r\n\r\n", which a client reads as the last
// chunk.
std::string Chunk(const std::string& text)
{
    char size[16];
    snprintf(size, sizeof size, "%zx\r\n", text.size());
    return size + text + "\r\n";
}

// A complete 404 page whose Content-Length is taken from the page, so a client knows where the
// body ends.
std::string NotFound()
{
    const std::string page = "<html><head><title>404 Not Found</title></head><body>Not Found</body></html>";
    return "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(page.size()) +
           "\r\nConnection: close\r\n\r\n" + page;
}

// With a page for clients that do not follow, as servers send.
std::string Redirection(int status, const std::string& target, bool close)
{
    const std::string page = "<a href=\"" + target + "\">Moved</a>";
    // Content-Length marks where the page ends. Only when close is set does the head carry
    // Connection: close; otherwise HTTP/1.1 leaves the connection open, as RedirectKeepingOpen
    // needs.
    return "HTTP/1.1 " + std::to_string(status) + " Moved\r\nLocation: " + target +
           "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(page.size()) + "\r\n" +
           (close ? "Connection: close\r\n" : "") + "\r\n" + page;
}

}  // namespace

LocalWebServer::LocalWebServer()
{
    WSADATA data;
    // Recorded so that the destructor calls WSACleanup only to balance a successful start.
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // BindLoopback gives 0 for a failed socket or bind; then no thread starts and Running() is
    // false.
    port_ = BindLoopback(listener_);
    if (port_ == 0 || listen(listener_, 16) != 0)
        return;
    // Started last, once listener_ and port_ are set, because Run reads them.
    thread_ = std::thread([this] { Run(); });
}

LocalWebServer::~LocalWebServer()
{
    // Ends Run's loop and, within one poll step, every wait loop of the connection threads.
    stop_ = true;
    // The listener thread is joined first so that no Connection is added while the loop below
    // walks connections_. The ones JoinEnded already joined were erased, so each thread is joined
    // once.
    if (thread_.joinable())
        thread_.join();
    for (Connection& connection : connections_)
        connection.thread.join();
    closesocket(listener_);
    if (started_)
        WSACleanup();
}

void LocalWebServer::Serve(const std::string& path, const std::string& body)
{
    // A whole answer with Content-Length and Connection: close, played as Kind::Whole with no
    // delay.
    Answer(path, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\nConnection: close\r\n\r\n" + body);
}

void LocalWebServer::Answer(const std::string& path, const std::string& answer)
{
    Set(path, {Kind::Whole, answer});
}

void LocalWebServer::AnswerAfter(const std::string& path, const std::string& answer, DWORD milliseconds)
{
    Set(path, {Kind::Whole, answer, milliseconds});
}

void LocalWebServer::Redirect(const std::string& path, const std::string& target, int status)
{
    Answer(path, Redirection(status, target, true));
}

void LocalWebServer::ServeKeepingOpen(const std::string& path, const std::string& body)
{
    // No Connection: close, so after the body the connection is held by HoldUntilHangUp until the
    // client hangs up or kSilenceMs passes.
    Set(path, {Kind::KeepOpen, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                   std::to_string(body.size()) + "\r\n\r\n" + body});
}

void LocalWebServer::RedirectKeepingOpen(const std::string& path, const std::string& target, int status)
{
    Set(path, {Kind::KeepOpen, Redirection(status, target, false)});
}

void LocalWebServer::TrickleHead(const std::string& path, int seconds)
{
    // The seconds travel in the delay field, which TrickleHeadBytes reads as a count of seconds.
    Set(path, {Kind::TrickleHead, std::string(), static_cast<DWORD>(seconds)});
}

int LocalWebServer::Requests(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // operator[] inserts a zero for a path never asked for, so an unknown path reads 0. The
    // getters below do the same ("" or 0).
    return requests_[path];
}

std::string LocalWebServer::RequestHead(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return heads_[path];
}

int LocalWebServer::SecureHellos()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return secureHellos_;
}

size_t LocalWebServer::BytesSent(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return sent_[path];
}

ULONGLONG LocalWebServer::LastSentAt(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lastSent_[path];
}

ULONGLONG LocalWebServer::HungUpAt(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return hungUp_[path];
}

ULONGLONG LocalWebServer::AwaitHangUp(const std::string& path, DWORD milliseconds)
{
    const ULONGLONG since = GetTickCount64();
    // Polls every 50 ms, then reads once more, so a hang-up noted at the deadline still counts; 0
    // means none came.
    while (HungUpAt(path) == 0 && GetTickCount64() - since < milliseconds)
        Sleep(50);
    return HungUpAt(path);
}

std::wstring LocalWebServer::Address(const std::string& path) const
{
    const std::string origin = Origin();
    return std::wstring(origin.begin(), origin.end()) + std::wstring(path.begin(), path.end());
}

std::wstring LocalWebServer::UnusedAddress()
{
    // Binding port 0 lets the system pick a free port. Closing the socket gives it back, so
    // nothing of this server listens there; a failed bind yields port 0.
    SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const int port = BindLoopback(probe);
    closesocket(probe);
    return L"http://127.0.0.1:" + std::to_wstring(port) + L"/versions.txt";
}

void LocalWebServer::Set(const std::string& path, Behaviour behaviour)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces any earlier behaviour of the path. A connection copies its behaviour in
    // BehaviourOf, so a change reaches only later requests.
    paths_[path] = std::move(behaviour);
}

int LocalWebServer::BindLoopback(SOCKET s)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks for an ephemeral port; getsockname then reads which one was given.
    address.sin_port = 0;
    int length = sizeof address;
    if (s == INVALID_SOCKET || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

// Waits until the socket can be read (or written); false when the server stops.
bool LocalWebServer::Ready(SOCKET client, bool write)
{
    while (!stop_) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(client, &set);
        timeval wait{0, 100000};
        // Winsock ignores select's first argument. A timeout of 100 ms returns 0 and loops again,
        // so stop_ is seen; an error returns false.
        const int ready = select(0, write ? nullptr : &set, write ? &set : nullptr, nullptr, &wait);
        if (ready != 0)
            return ready > 0;
    }
    return false;
}

void LocalWebServer::Run()
{
    while (!stop_) {
        // Reaps finished connection threads on every pass so connections_ does not grow over a
        // long test.
        JoinEnded();
        fd_set set;
        FD_ZERO(&set);
        FD_SET(listener_, &set);
        timeval wait{0, 100000};
        // The 100 ms select keeps accept from blocking, so the loop sees stop_.
        if (select(0, &set, nullptr, nullptr, &wait) <= 0)
            continue;
        SOCKET client = accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            continue;
        // Shared so the flag outlives whichever side, the connection thread or JoinEnded, lets go
        // of it last.
        auto ended = std::make_shared<std::atomic<bool>>(false);
        connections_.push_back({std::thread([this, client, ended] {
                                    Converse(client);
                                    // Closed here rather than in Converse. Kind::Reset relies on
                                    // this close happening after it set SO_LINGER.
                                    closesocket(client);
                                    *ended = true;
                                }),
                                ended});
    }
}

void LocalWebServer::JoinEnded()
{
    // Only the listener thread touches connections_ until the destructor has joined that thread.
    for (auto connection = connections_.begin(); connection != connections_.end();) {
        if (!*connection->ended) {
            ++connection;
            continue;
        }
        connection->thread.join();
        connection = connections_.erase(connection);
    }
}

// Sends all of it; false when the client has gone or the server stops.
bool LocalWebServer::SendAll(SOCKET client, const char* data, size_t size)
{
    while (size > 0) {
        if (!Ready(client, true))
            return false;
        // At most 64 KiB per call, and a partial send advances data. For 100000 bytes, 65536 go
        // first, then the 34464 left.
        const int sent = send(client, data, static_cast<int>(size < 65536 ? size : 65536), 0);
        if (sent == SOCKET_ERROR) {
            // A would-block error goes back to Ready to wait until the socket is writable.
            if (WSAGetLastError() == WSAEWOULDBLOCK)
                continue;
            return false;
        }
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

void LocalWebServer::NoteHangUp(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the first hang-up of a path is kept; later ones leave the earliest time.
    if (hungUp_[path] == 0)
        hungUp_[path] = GetTickCount64();
}

void LocalWebServer::NoteSent(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    lastSent_[path] = GetTickCount64();
}

// Sends nothing more until the client hangs up or the server's patience ends.
void LocalWebServer::HoldUntilHangUp(SOCKET client, const std::string& path)
{
    // Pause's result is dropped: the connection ends either way once it returns.
    Pause(client, path, kSilenceMs);
}

// Sleeps that long; false when the server stops meanwhile.
bool LocalWebServer::Wait(DWORD milliseconds)
{
    // Sleeps in 10 ms steps so stop_ is seen. Wait(0) returns true at once unless the server is
    // stopping.
    const ULONGLONG until = GetTickCount64() + milliseconds;
    while (!stop_ && GetTickCount64() < until)
        Sleep(10);
    return !stop_;
}

// Sends nothing for that long, watching for the client to hang up (noted);
// false when it did or the server stops.
bool LocalWebServer::Pause(SOCKET client, const std::string& path, DWORD milliseconds)
{
    // Whatever the client sends meanwhile is read and dropped. A zero read (an orderly close) or
    // any error other than would-block counts as a hang-up.
    const ULONGLONG until = GetTickCount64() + milliseconds;
    char buffer[2048];
    for (ULONGLONG now = GetTickCount64(); !stop_ && now < until; now = GetTickCount64()) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(client, &set);
        const ULONGLONG left = std::min<ULONGLONG>(until - now, 50);
        // left is at most 50 ms, so at most 50000 microseconds: a 1000 ms pause takes about 20
        // selects.
        timeval wait{0, static_cast<long>(left * 1000)};
        if (select(0, &set, nullptr, nullptr, &wait) <= 0)
            continue;
        const int got = recv(client, buffer, sizeof buffer, 0);
        if (got == 0 || (got == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK)) {
            NoteHangUp(path);
            return false;
        }
    }
    return !stop_;
}

// Filler for as long as the client takes it (up to kEndlessBytes), as
// chunks when asked.
void LocalWebServer::SendEndlessly(SOCKET client, const std::string& path, bool chunked)
{
    // Whole copies of kFillerLine until at least 8192 bytes, framed as one chunk when chunked.
    std::string filler;
    while (filler.size() < 8192)
        filler += kFillerLine;
    if (chunked)
        filler = Chunk(filler);
    size_t sent = 0;
    while (sent < kEndlessBytes && !stop_) {
        if (!SendAll(client, filler.data(), filler.size())) {
            // A failure caused by stopping is not a hang-up of the client.
            if (!stop_)
                NoteHangUp(path);
            return;
        }
        // Counts framing bytes too when chunked. The loop ends at kEndlessBytes without a last
        // chunk, and Converse then shuts the socket down.
        sent += filler.size();
        std::lock_guard<std::mutex> lock(mutex_);
        sent_[path] = sent;
    }
}

// Each byte a chunk of its own; a thousand chunks to a send, so that the
// client, not the server, sets the pace.
void LocalWebServer::SendByteChunks(SOCKET client, const std::string& path, const std::string& start, DWORD bytes)
{
    // sizeof counts the terminating null, hence the minus one.
    if (!SendAll(client, kChunkedHead, sizeof kChunkedHead - 1))
        return;
    size_t sent = 0;
    std::string batch;
    while (sent < bytes && !stop_) {
        batch.clear();
        // At most 1000 chunks per batch: bytes = 2500 gives batches of 1000, 1000 and 500.
        for (size_t chunk = 0; chunk < 1000 && sent + chunk < bytes; ++chunk) {
            const size_t at = sent + chunk;
            batch += "1\r\n";
            // The bytes of start first, then filler counted from the end of start. With start
            // "ab", byte 5 is kFillerLine[3].
            batch += at < start.size() ? start[at] : kFillerLine[(at - start.size()) % kFillerLine.size()];
            batch += "\r\n";
        }
        if (!SendAll(client, batch.data(), batch.size())) {
            if (!stop_)
                NoteHangUp(path);
            return;
        }
        // Each chunk is exactly six bytes ("1\r\n", the byte, "\r\n"), so this adds the number of
        // chunks sent.
        sent += batch.size() / 6;
        NoteSent(path);
        std::lock_guard<std::mutex> lock(mutex_);
        sent_[path] = sent;
    }
    // The last chunk, then the connection is held until the client goes.
    SendAll(client, "0\r\n\r\n", 5);
    HoldUntilHangUp(client, path);
}

// A short line every `interval` ms until the client hangs up.
void LocalWebServer::TrickleLines(SOCKET client, const std::string& path, DWORD interval)
{
    const ULONGLONG since = GetTickCount64();
    // Pause comes first, so the first line follows the head by interval ms. The whole trickle
    // lasts at most kSilenceMs.
    while (GetTickCount64() - since < kSilenceMs && Pause(client, path, interval)) {
        if (send(client, "#\r\n", 3, 0) == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) {
            NoteHangUp(path);
            return;
        }
        NoteSent(path);
    }
}

// A header line that never ends, one byte a second, then silence.
void LocalWebServer::TrickleHeadBytes(SOCKET client, const std::string& path, DWORD seconds)
{
    // The X-Slow header is never ended by a CRLF, so the head never completes.
    const std::string start = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-Slow: ";
    if (!SendAll(client, start.data(), start.size()))
        return;
    NoteSent(path);
    // One byte after each pause of a second, so "seconds" bytes in all unless the client hangs up
    // first.
    for (DWORD second = 0; second < seconds; ++second) {
        if (!Pause(client, path, 1000))
            return;
        if (send(client, "x", 1, 0) == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) {
            NoteHangUp(path);
            return;
        }
        NoteSent(path);
    }
    HoldUntilHangUp(client, path);
}

// The request's path and head; false when no whole request came.
bool LocalWebServer::ReadRequest(SOCKET client, std::string& path, std::string& head)
{
    std::string request;
    char buffer[2048];
    // Reads until the blank line that ends the head, or until 64 KiB have come.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        if (!Ready(client, false))
            return false;
        const int got = recv(client, buffer, sizeof buffer, 0);
        if (got == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK)
            continue;
        if (got <= 0)
            return false;
        request.append(buffer, static_cast<size_t>(got));
        // A TLS record of the handshake: no request this server can read.
        if (request[0] == '\x16') {
            std::lock_guard<std::mutex> lock(mutex_);
            ++secureHellos_;
            return false;
        }
    }
    // The head keeps the CRLF of its last line but not the blank line. "GET /a HTTP/1.1\r\nHost:
    // x\r\n\r\n" gives "GET /a HTTP/1.1\r\nHost: x\r\n".
    head = request.substr(0, request.find("\r\n\r\n") + 2);
    // The path is the request target between the first and second spaces.
    const size_t start = request.find(' ') + 1;
    path = request.substr(start, request.find(' ', start) - start);
    const size_t scheme = path.find("://");
    if (scheme != std::string::npos)
        path = path.substr(path.find('/', scheme + 3));
    return true;
}

// What the path is given; a 404 page for any other path, and for a client
// that follows a redirection to itself too often.
LocalWebServer::Behaviour LocalWebServer::BehaviourOf(const std::string& path, const std::string& head)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Unknown paths are counted and their heads kept too.
    heads_[path] = head;
    auto found = paths_.find(path);
    // Counted before the check, so with kMostRequests at 100 the 101st request to a path gets the
    // 404.
    if (++requests_[path] <= kMostRequests && found != paths_.end())
        return found->second;
    return {Kind::Whole, NotFound()};
}

void LocalWebServer::Converse(SOCKET client)
{
    u_long nonBlocking = 1;
    // Non-blocking, so no send or recv blocks; the helpers wait with select and watch stop_.
    ioctlsocket(client, FIONBIO, &nonBlocking);
    std::string path;
    std::string requestHead;
    // With no whole request, or a TLS hello, nothing is sent and the thread closes the socket.
    if (!ReadRequest(client, path, requestHead))
        return;
    const Behaviour behaviour = BehaviourOf(path, requestHead);
    switch (behaviour.kind) {
    case Kind::Whole:
        // Waits delay ms, then sends everything and falls through to the shutdown below.
        if (Wait(behaviour.delay))
            SendAll(client, behaviour.text.data(), behaviour.text.size());
        break;
    case Kind::KeepOpen:
    // These return without the shutdown below; the thread closes the socket once the hold ends.
    case Kind::Stall:
        if (SendAll(client, behaviour.text.data(), behaviour.text.size()))
            HoldUntilHangUp(client, path);
        return;
    case Kind::Silent:
        HoldUntilHangUp(client, path);
        return;
    case Kind::Trickle: {
        // No Content-Length, so the body ends only when the connection does.
        const std::string head = kOpenEndedHead + behaviour.text;
        if (SendAll(client, head.data(), head.size()))
            TrickleLines(client, path, behaviour.delay);
        return;
    }
    case Kind::TrickleHead:
        TrickleHeadBytes(client, path, behaviour.delay);
        return;
    case Kind::Reset: {
        // Time for the client to take in what came before the reset.
        if (SendAll(client, behaviour.text.data(), behaviour.text.size()))
            Wait(behaviour.delay);
        // Linger on with zero time makes the thread's closesocket abort the connection with a
        // reset instead of a FIN.
        const linger reset{1, 0};
        setsockopt(client, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset), sizeof reset);
        return;  // closed by the caller: a reset, not an orderly end
    }
    case Kind::ByteChunks:
        SendByteChunks(client, path, behaviour.text, behaviour.delay);
        return;
    case Kind::Endless:
    case Kind::Chunked: {
        const bool chunked = behaviour.kind == Kind::Chunked;
        // When chunked, the start text goes out as the first chunk of its own.
        const std::string head = chunked ? kChunkedHead + Chunk(behaviour.text) : kOpenEndedHead + behaviour.text;
        if (SendAll(client, head.data(), head.size()))
            SendEndlessly(client, path, chunked);
        break;
    }
    }
    // A FIN after Whole, Endless and Chunked, which marks the end of a body without a length.
    shutdown(client, SD_SEND);
    // Let the client read to the end before the socket closes.
    char buffer[2048];
    // Reads and drops data until the client closes, an error occurs or the server stops; there is
    // no other limit.
    while (Ready(client, false) && recv(client, buffer, sizeof buffer, 0) > 0) {
    }
}
