/*
 * Bounds waits on PostgreSQL sockets with one background thread that shuts down a socket whose
 * deadline has passed. A watched object holds an atomic deadline in monotonic milliseconds, with 0
 * for unarmed, and the thread calls verificar at a fixed interval on the objects still alive. An
 * established connection is armed and disarmed by Ronda around a blocking call. An opening is
 * armed once, and its socket is found by comparing the process's sockets with a snapshot taken
 * earlier. Both kinds guard the cut with their own mutex, so ending a watch waits for a cut in
 * progress.
 */
#include "platform/db/PrazoDeResposta.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace db {

namespace {

std::int64_t agoraMs() {
    // The monotonic clock is read through the vDSO: no system call.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The one watching thread of the process, started with the first watched
// connection and ended at the program's exit.
class VigiaDePrazos {
public:
    static VigiaDePrazos& instancia() {
        static VigiaDePrazos v;
        return v;
    }
    void acompanhar(const std::shared_ptr<Vigiado>& p) {
        std::lock_guard trava(mutex_);
        prazos_.push_back(p);
        // Started under the lock, so two first callers cannot start two threads; rodar then blocks
        // until this lock is released.
        if (!linha_.joinable()) linha_ = std::thread([this] { rodar(); });
    }
    ~VigiaDePrazos() {
        {
            // The flag changes under the mutex, so it cannot slip in between the thread's test and
            // its wait and leave the exit waiting a whole interval.
            std::lock_guard trava(mutex_);
            parar_ = true;
        }
        acordar_.notify_all();
        // Joined outside the lock: rodar needs the mutex to wake up and see the flag.
        if (linha_.joinable()) linha_.join();
    }

private:
    void rodar() {
        std::unique_lock trava(mutex_);
        while (!parar_) {
            // The mutex is free during the wait, which lets acompanhar add entries. An early
            // wake-up only costs one more pass.
            acordar_.wait_for(trava, std::chrono::milliseconds(PrazoDeResposta::INTERVALO_MS));
            if (parar_) break;
            const std::int64_t agora = agoraMs();
            for (auto it = prazos_.begin(); it != prazos_.end();) {
                // If the owner lets go during the check, this is the last reference and the
                // destructor runs on this thread, after verificar has released the object's own
                // mutex.
                if (const std::shared_ptr<Vigiado> p = it->lock()) {
                    p->verificar(agora);
                    ++it;
                } else {
                    it = prazos_.erase(it);
                }
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable acordar_;
    std::vector<std::weak_ptr<Vigiado>> prazos_;
    std::thread linha_;
    bool parar_ = false;
};

std::shared_ptr<PrazoDeResposta> PrazoDeResposta::vigiar(int socket, int limite) {
    if (socket < 0 || limite <= 0) return nullptr;
    // A shutdown acts on the socket, not on the descriptor, so cutting through this copy also ends
    // a read on libpq's descriptor.
    const int copia = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
    if (copia < 0) return nullptr;
    std::shared_ptr<PrazoDeResposta> p(new PrazoDeResposta(copia, limite));
    VigiaDePrazos::instancia().acompanhar(p);
    return p;
}

PrazoDeResposta::~PrazoDeResposta() { soltar(); }

// May run twice, as the destructor calls it again: the second call finds -1 and closes nothing.
void PrazoDeResposta::soltar() {
    std::lock_guard trava(mutex_);
    prazo_.store(0, std::memory_order_relaxed);
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
}

// The first look takes no lock, so an idle connection costs one atomic load. Under the lock the
// deadline must still be the same value: a round trip that ended, or a newer one with another
// deadline, is left alone. With a limit of 3000 armed at 10000, the deadline is 13500; a pass at
// 13480 leaves it and one at 13580 cuts.
void PrazoDeResposta::verificar(std::int64_t agora) {
    const std::int64_t prazo = prazo_.load(std::memory_order_acquire);
    if (prazo == 0 || agora < prazo) return;
    std::lock_guard trava(mutex_);
    if (socket_ < 0 || prazo_.load(std::memory_order_acquire) != prazo) return;
    cortado_.store(true, std::memory_order_release);
    // Both ways: libpq's read returns at once, and nothing more is sent.
    // (The connection's own thread tells it, when its call returns. A round
    // trip that ends just as its bound passes may still see its connection
    // cut: its next statement then finds it so.)
    ::shutdown(socket_, SHUT_RDWR);
}

// When an outer round is already armed, p_ stays null, so the inner destructor does not clear the
// outer deadline. The test and the store are separate steps, so rounds of one connection must be
// started from one thread at a time.
PrazoDeResposta::Ronda::Ronda(const std::shared_ptr<PrazoDeResposta>& p) {
    if (!p || p->prazo_.load(std::memory_order_relaxed) != 0) return;
    p_ = p;
    p_->prazo_.store(agoraMs() + p_->limite_ + MARGEM_MS, std::memory_order_release);
}

PrazoDeResposta::Ronda::~Ronda() {
    if (p_) p_->prazo_.store(0, std::memory_order_release);
}

namespace {

// The process's sockets: descriptor and the socket's own number (inode), so
// that a descriptor closed and handed out again for another socket is seen
// as new.
std::vector<std::pair<int, ino_t>> soquetesDoProcesso() {
    std::vector<std::pair<int, ino_t>> r;
    DIR* d = ::opendir("/proc/self/fd");
    if (!d) return r;
    const int proprio = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        const int fd = std::atoi(e->d_name);
        if (fd == proprio) continue;
        struct stat st {};
        // fstat fails for a descriptor that another thread closed since the listing; it is
        // skipped.
        if (::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode)) r.emplace_back(fd, st.st_ino);
    }
    ::closedir(d);
    return r;
}

} // namespace

struct AberturaVigiada::Servidor {
    std::set<ino_t> antes;                   // the sockets before the opening
    std::vector<sockaddr_storage> enderecos; // TCP: the server's addresses, port included
    int porta = 0;
    bool local = false;                      // a local socket file (.s.PGSQL.<porta>)
    std::string pasta;                       // its folder; empty: any

    bool ehDoServidor(int fd) const {
        sockaddr_storage par{};
        socklen_t n = sizeof par;
        // Fails while a socket has no peer, so one still connecting is not taken for the server's.
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&par), &n) != 0) return false;
        if (local) {
            if (par.ss_family != AF_UNIX) return false;
            const auto* un = reinterpret_cast<const sockaddr_un*>(&par);
            // The kernel may fill sun_path without a final NUL, hence the bounded length.
            const std::string caminho(un->sun_path, ::strnlen(un->sun_path, sizeof un->sun_path));
            const std::string arquivo = "/.s.PGSQL." + std::to_string(porta);
            // For port 5432 the path must end in "/.s.PGSQL.5432"; with a folder set, the whole
            // path must match too.
            if (caminho.size() < arquivo.size() || caminho.compare(caminho.size() - arquivo.size(), arquivo.size(), arquivo) != 0)
                return false;
            return pasta.empty() || caminho == pasta + arquivo;
        }
        int portaDoPar = 0;
        if (par.ss_family == AF_INET) portaDoPar = ntohs(reinterpret_cast<const sockaddr_in*>(&par)->sin_port);
        else if (par.ss_family == AF_INET6) portaDoPar = ntohs(reinterpret_cast<const sockaddr_in6*>(&par)->sin6_port);
        else return false;
        if (portaDoPar != porta) return false;
        if (enderecos.empty()) return true;
        for (const sockaddr_storage& e : enderecos) {
            if (e.ss_family != par.ss_family) continue;
            if (par.ss_family == AF_INET &&
                std::memcmp(&reinterpret_cast<const sockaddr_in*>(&e)->sin_addr,
                            &reinterpret_cast<const sockaddr_in*>(&par)->sin_addr, sizeof(in_addr)) == 0)
                return true;
            if (par.ss_family == AF_INET6 &&
                std::memcmp(&reinterpret_cast<const sockaddr_in6*>(&e)->sin6_addr,
                            &reinterpret_cast<const sockaddr_in6*>(&par)->sin6_addr, sizeof(in6_addr)) == 0)
                return true;
        }
        return false;
    }
};

std::shared_ptr<AberturaVigiada> AberturaVigiada::vigiar(const std::string& servidor, int porta, int conexaoMs,
                                                         int comandoMs) {
    std::shared_ptr<AberturaVigiada> a(new AberturaVigiada());
    a->servidor_ = std::make_unique<Servidor>();
    Servidor& s = *a->servidor_;
    s.porta = porta;
    int tentativas = 1;
    if (servidor.empty() || servidor.front() == '/' || servidor.front() == '@') {
        s.local = true;
        if (!servidor.empty() && servidor.front() == '/') s.pasta = servidor;
        while (s.pasta.size() > 1 && s.pasta.back() == '/') s.pasta.pop_back();
    } else {
        addrinfo dica{};
        dica.ai_family = AF_UNSPEC;
        dica.ai_socktype = SOCK_STREAM;
        addrinfo* lista = nullptr;
        if (::getaddrinfo(servidor.c_str(), std::to_string(porta).c_str(), &dica, &lista) == 0) {
            for (const addrinfo* i = lista; i; i = i->ai_next) {
                sockaddr_storage e{};
                // Bounded by the storage size; the family field copied along tells ehDoServidor
                // how to read the entry.
                std::memcpy(&e, i->ai_addr, std::min<std::size_t>(i->ai_addrlen, sizeof e));
                s.enderecos.push_back(e);
            }
            ::freeaddrinfo(lista);
        }
        tentativas = std::max<int>(1, int(s.enderecos.size()));
    }
    // Everything in Servidor is filled before acompanhar below, because the watching thread reads
    // it without a lock.
    for (const auto& [fd, inode] : soquetesDoProcesso()) s.antes.insert(inode);
    // Two addresses at 5000 ms each and a command time-out of 30000 ms give 5000 * 2 + 30000 + 500
    // = 40500 ms from now. The product is taken in 64 bits so that large time-outs do not
    // overflow, and negative ones count as 0.
    a->prazo_.store(agoraMs() + std::int64_t(tentativas) * std::max(0, conexaoMs) + std::max(0, comandoMs) +
                        PrazoDeResposta::MARGEM_MS,
                    std::memory_order_release);
    VigiaDePrazos::instancia().acompanhar(a);
    return a;
}

AberturaVigiada::~AberturaVigiada() { encerrar(); }

void AberturaVigiada::encerrar() {
    std::lock_guard trava(mutex_);
    prazo_.store(0, std::memory_order_release);
}

// The deadline is set once, before the watch starts, so under the lock it is enough to see that
// encerrar has not cleared it. A pass that finds no matching socket leaves the deadline armed, and
// the next pass looks again.
void AberturaVigiada::verificar(std::int64_t agora) {
    const std::int64_t prazo = prazo_.load(std::memory_order_acquire);
    if (prazo == 0 || agora < prazo) return;
    std::lock_guard trava(mutex_);
    if (prazo_.load(std::memory_order_acquire) == 0) return;
    for (const auto& [fd, inode] : soquetesDoProcesso()) {
        if (servidor_->antes.count(inode)) continue;
        // Through a copy, checked again: a descriptor that libpq closes and
        // the system hands out again meanwhile is never the one cut.
        const int copia = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (copia < 0) continue;
        struct stat st {};
        if (::fstat(copia, &st) == 0 && st.st_ino == inode && servidor_->ehDoServidor(copia)) {
            cortada_.store(true, std::memory_order_release);
            ::shutdown(copia, SHUT_RDWR);
        }
        ::close(copia);
    }
    // One cut: libpq's next reads and writes on it fail at once.
    if (cortada_.load(std::memory_order_acquire)) prazo_.store(0, std::memory_order_release);
}

} // namespace db
