#include "platform/db/PrazoDeResposta.h"

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <sys/socket.h>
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
    void acompanhar(const std::shared_ptr<PrazoDeResposta>& p) {
        std::lock_guard trava(mutex_);
        prazos_.push_back(p);
        if (!linha_.joinable()) linha_ = std::thread([this] { rodar(); });
    }
    ~VigiaDePrazos() {
        {
            std::lock_guard trava(mutex_);
            parar_ = true;
        }
        acordar_.notify_all();
        if (linha_.joinable()) linha_.join();
    }

private:
    void rodar() {
        std::unique_lock trava(mutex_);
        while (!parar_) {
            acordar_.wait_for(trava, std::chrono::milliseconds(PrazoDeResposta::INTERVALO_MS));
            if (parar_) break;
            const std::int64_t agora = agoraMs();
            for (auto it = prazos_.begin(); it != prazos_.end();) {
                if (const std::shared_ptr<PrazoDeResposta> p = it->lock()) {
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
    std::vector<std::weak_ptr<PrazoDeResposta>> prazos_;
    std::thread linha_;
    bool parar_ = false;
};

std::shared_ptr<PrazoDeResposta> PrazoDeResposta::vigiar(int socket, int limite) {
    if (socket < 0 || limite <= 0) return nullptr;
    const int copia = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
    if (copia < 0) return nullptr;
    std::shared_ptr<PrazoDeResposta> p(new PrazoDeResposta(copia, limite));
    VigiaDePrazos::instancia().acompanhar(p);
    return p;
}

PrazoDeResposta::~PrazoDeResposta() { soltar(); }

void PrazoDeResposta::soltar() {
    std::lock_guard trava(mutex_);
    prazo_.store(0, std::memory_order_relaxed);
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
}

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

PrazoDeResposta::Ronda::Ronda(const std::shared_ptr<PrazoDeResposta>& p) {
    if (!p || p->prazo_.load(std::memory_order_relaxed) != 0) return;
    p_ = p;
    p_->prazo_.store(agoraMs() + p_->limite_ + MARGEM_MS, std::memory_order_release);
}

PrazoDeResposta::Ronda::~Ronda() {
    if (p_) p_->prazo_.store(0, std::memory_order_release);
}

} // namespace db
