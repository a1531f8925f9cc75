#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace db {

// What the process's one watching thread looks at, at its interval.
class Vigiado {
public:
    virtual ~Vigiado() = default;
    // `agora`: ms of the monotonic clock.
    virtual void verificar(std::int64_t agora) = 0;
};

// The client's own bound on a round trip to a PostgreSQL server, for a
// backend that cannot cancel its statement itself (its process stopped):
// the server's statement_timeout runs inside the backend and TCP keepalive
// is answered by the kernel, so neither ends such a wait. A round trip is
// armed around each blocking call (an atomic store, no system call); one
// watching thread for the whole process looks at the armed ones at a coarse
// interval and shuts down the socket of one that outlived its bound, so
// that libpq's blocking read returns at once with the connection lost.
class PrazoDeResposta : public Vigiado {
public:
    // Watches the connection on `socket` (libpq's; a duplicate of it is kept,
    // so that a socket libpq closes and the system hands out again is never
    // touched), with `limite` milliseconds per round trip. nullptr when the
    // socket cannot be duplicated (then nothing is watched).
    static std::shared_ptr<PrazoDeResposta> vigiar(int socket, int limite);
    ~PrazoDeResposta();
    PrazoDeResposta(const PrazoDeResposta&) = delete;
    PrazoDeResposta& operator=(const PrazoDeResposta&) = delete;

    // Before libpq closes the connection: from here on the watcher leaves
    // it alone (waits for a cut in progress to end).
    void soltar();
    // Whether a round trip outlived its bound and the connection was cut.
    bool cortado() const { return cortado_.load(std::memory_order_acquire); }
    int limite() const { return limite_; }

    // A blocking round trip: armed while it lives. Inside another one it
    // adds nothing (the outer bound holds). A null prazo arms nothing.
    class Ronda {
    public:
        explicit Ronda(const std::shared_ptr<PrazoDeResposta>& p);
        ~Ronda();
        Ronda(const Ronda&) = delete;
        Ronda& operator=(const Ronda&) = delete;

    private:
        std::shared_ptr<PrazoDeResposta> p_;
    };

    // Past the command time-out, what the client waits more before cutting
    // (the server's own cancel comes first), and how often the watcher looks.
    static constexpr int MARGEM_MS = 500;
    static constexpr int INTERVALO_MS = 100;

private:
    friend class VigiaDePrazos;
    PrazoDeResposta(int socket, int limite) : socket_(socket), limite_(limite) {}
    // By the watcher: cuts the connection when the armed round trip is
    // past `agora` (ms of the monotonic clock).
    void verificar(std::int64_t agora) override;

    std::atomic<std::int64_t> prazo_{0};   // the armed round trip's end (ms); 0: none
    std::atomic<bool> cortado_{false};
    std::mutex mutex_;                     // the socket against soltar()
    int socket_ = -1;
    const int limite_;
};

// The opening of a PostgreSQL connection, bounded before its socket is known:
// libpq's connect_timeout covers the connection and its start-up only, and
// the driver then runs statements of its own inside the same opening with no
// bound at all (a pooler alive in front of a stopped server answers the
// start-up and nothing after it). Made just before the opening, it notes the
// sockets the process has; past its bound (the connection time-out for each
// address of the server, as libpq tries each in turn, then the command
// time-out and the margin), the watching thread shuts down
// every socket made since whose peer is the server (its addresses and port,
// or its local socket file), so that libpq's read returns and the opening
// fails. Openings in one process must not overlap while one is watched (the
// caller serialises them): two would cut each other's socket. A cancel
// request to the same server sent from another thread past the bound may be
// cut too (it then fails, as on a server out of reach).
class AberturaVigiada : public Vigiado {
public:
    // `servidor`: the host name, address or socket folder, as libpq takes it
    // (empty: the local socket); `porta` > 0. The name is looked up here, as
    // libpq does just after; when it cannot be, any socket to that port made
    // since is the server's. `conexaoMs` per address, `comandoMs` after.
    static std::shared_ptr<AberturaVigiada> vigiar(const std::string& servidor, int porta, int conexaoMs,
                                                   int comandoMs);
    ~AberturaVigiada() override;
    AberturaVigiada(const AberturaVigiada&) = delete;
    AberturaVigiada& operator=(const AberturaVigiada&) = delete;

    // The opening returned: nothing is cut from here on (waits for a cut in
    // progress to end).
    void encerrar();
    // Whether the opening outlived its bound and its socket was cut.
    bool cortada() const { return cortada_.load(std::memory_order_acquire); }

private:
    struct Servidor;
    AberturaVigiada() = default;
    void verificar(std::int64_t agora) override;

    std::unique_ptr<Servidor> servidor_;
    std::atomic<std::int64_t> prazo_{0};   // 0: ended
    std::atomic<bool> cortada_{false};
    std::mutex mutex_;
};

} // namespace db
