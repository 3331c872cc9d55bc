// A small web server of the update check's tests on 127.0.0.1: it serves
// what it is given, each connection on a thread of its own, until it is
// destroyed: files with their length, answers written out whole, and the
// ways a server can hold a client up (no answer, half an answer, a head or a
// body that trickles in, a redirection to itself, a body without end, fast,
// chunked or slow, one in one-byte chunks as fast as the client reads, or
// one cut off by a reset). It counts the requests and
// the body bytes sent of each path, keeps the head of each path's last
// request, and notes when the client of a connection held open hung up.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Every filler line of the server's bodies, and the text by which a file
// that holds part of such a body is found.
inline const std::string kFillerLine = "# brambleleaf-test-filler-7731\r\n";
inline const std::string kFillerMark = "brambleleaf-test-filler-7731";

class LocalWebServer {
public:
    // A server that holds a connection without answering lets go after this
    // long (longer than the check's own limit of 30 s), so that a check that
    // waits for it cannot hang the test program.
    static constexpr ULONGLONG kSilenceMs = 60000;
    // An endless body ends after this many bytes, and a path asked for more
    // often is not found, for the same reason.
    static constexpr size_t kEndlessBytes = 64u << 20;
    static constexpr int kMostRequests = 100;

    LocalWebServer();
    ~LocalWebServer();

    bool Running() const { return thread_.joinable(); }

    void Serve(const std::string& path, const std::string& body);
    // The answer as it is sent, status line to the end of the body.
    void Answer(const std::string& path, const std::string& answer);
    // The answer after this long.
    void AnswerAfter(const std::string& path, const std::string& answer, DWORD milliseconds);
    // The body, its connection left to the client to close, as a server
    // that keeps connections alive does.
    void ServeKeepingOpen(const std::string& path, const std::string& body);
    // A redirection, the connection closed after it.
    void Redirect(const std::string& path, const std::string& target, int status = 302);
    // A redirection, its connection left to the client to close.
    void RedirectKeepingOpen(const std::string& path, const std::string& target, int status);
    // Reads the request and never answers.
    void Silent(const std::string& path) { Set(path, {Kind::Silent, std::string()}); }
    // Sends the start of an answer (head and part of the body) and then nothing.
    void Stall(const std::string& path, const std::string& start) { Set(path, {Kind::Stall, start}); }
    // The head and these lines, then a short line every `interval` ms until
    // the client hangs up.
    void Trickle(const std::string& path, const std::string& start, DWORD interval = 100)
    {
        Set(path, {Kind::Trickle, start, interval});
    }
    // The status line, then a header line one byte a second for that many
    // seconds, never ending it; then nothing.
    void TrickleHead(const std::string& path, int seconds);
    // Sends the start of an answer, lets the client take it in for `pause`
    // ms (0: none), then resets the connection (no orderly close: SO_LINGER
    // on, with no time).
    void Reset(const std::string& path, const std::string& start, DWORD pause = 200)
    {
        Set(path, {Kind::Reset, start, pause});
    }
    // The head and these lines, then filler lines for as long as the client reads.
    void Endless(const std::string& path, const std::string& start) { Set(path, {Kind::Endless, start}); }
    // The same in chunks ("Transfer-Encoding: chunked"), without a last chunk.
    void Chunked(const std::string& path, const std::string& start) { Set(path, {Kind::Chunked, start}); }
    // A chunked body of `bytes` bytes (these lines, then filler) sent one
    // byte a chunk, as fast as the client takes them, then its last chunk.
    void ByteChunks(const std::string& path, const std::string& start, DWORD bytes)
    {
        Set(path, {Kind::ByteChunks, start, bytes});
    }

    int Requests(const std::string& path);
    // The head of the path's last request as it came (request line and
    // header lines); "" while none came.
    std::string RequestHead(const std::string& path);
    // Connections that began with the client's hello of TLS (which this
    // server does not speak: it closes them).
    int SecureHellos();
    // Bytes of the endless bodies of the path, and of those in one-byte chunks.
    size_t BytesSent(const std::string& path);
    // When (GetTickCount64) the last byte of a trickled answer of the path
    // was sent; 0 while none was.
    ULONGLONG LastSentAt(const std::string& path);
    // When (GetTickCount64) the client of a connection that the path holds
    // open hung up; 0 while none has.
    ULONGLONG HungUpAt(const std::string& path);
    // Waits up to `milliseconds` for that; 0 when it did not come.
    ULONGLONG AwaitHangUp(const std::string& path, DWORD milliseconds);

    std::wstring Address(const std::string& path) const;
    std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // A port on which nothing listens (taken and given back).
    static std::wstring UnusedAddress();

private:
    enum class Kind { Whole, KeepOpen, Silent, Stall, Endless, Chunked, ByteChunks, Trickle, TrickleHead, Reset };
    struct Behaviour {
        Kind kind;
        std::string text;
        // ms before a whole answer, between trickled lines, before a reset;
        // seconds of a trickled head; bytes of a body in one-byte chunks
        DWORD delay = 0;
    };

    void Set(const std::string& path, Behaviour behaviour);
    static int BindLoopback(SOCKET s);
    bool Ready(SOCKET client, bool write);
    void Run();
    void JoinEnded();
    bool SendAll(SOCKET client, const char* data, size_t size);
    void NoteHangUp(const std::string& path);
    void NoteSent(const std::string& path);
    void HoldUntilHangUp(SOCKET client, const std::string& path);
    bool Wait(DWORD milliseconds);
    bool Pause(SOCKET client, const std::string& path, DWORD milliseconds);
    void SendEndlessly(SOCKET client, const std::string& path, bool chunked);
    void SendByteChunks(SOCKET client, const std::string& path, const std::string& start, DWORD bytes);
    void TrickleLines(SOCKET client, const std::string& path, DWORD interval);
    void TrickleHeadBytes(SOCKET client, const std::string& path, DWORD seconds);
    bool ReadRequest(SOCKET client, std::string& path, std::string& head);
    Behaviour BehaviourOf(const std::string& path, const std::string& head);
    void Converse(SOCKET client);

    bool started_ = false;
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    // Used by the server's own thread only; a connection's thread is joined
    // once it has ended, so that the server holds no handle of it.
    struct Connection {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    std::vector<Connection> connections_;
    std::mutex mutex_;
    std::map<std::string, Behaviour> paths_;
    std::map<std::string, int> requests_;
    std::map<std::string, std::string> heads_;
    int secureHellos_ = 0;
    std::map<std::string, size_t> sent_;
    std::map<std::string, ULONGLONG> lastSent_;
    std::map<std::string, ULONGLONG> hungUp_;
};
