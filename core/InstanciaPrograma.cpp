#include "core/InstanciaPrograma.h"

#include "core/ComparacaoCodigos.h"
#include "platform/Excecao.h"
#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QtDebug>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <memory>

namespace {

const QString ARQUIVO_INI = QStringLiteral("KELV100.ini");
const QString ARQUIVO_TRAVA = QStringLiteral("KELV100.lock");

QString secaoDoSlot(int slot) { return QStringLiteral("BANCO_EM_USO_%1").arg(slot); }

// The lock of a slot is a write lock on its byte (slot 1: byte 0), owned by
// the open file description: it does not depend on the process id and the
// system releases it when the last descriptor closes.
struct flock descricaoTrava(int slot, short tipo) {
    struct flock f = {};
    f.l_type = tipo;
    f.l_whence = SEEK_SET;
    f.l_start = slot - 1;
    f.l_len = 1;
    f.l_pid = 0;
    return f;
}

// The byte that marks a slot's name as not written: 3 for slot 1, 4 for
// slot 2 (the register's own lock is byte 2).
struct flock descricaoNomeNaoGravado(int slot, short tipo) {
    struct flock f = descricaoTrava(slot, tipo);
    f.l_start = 2 + slot;
    return f;
}

} // namespace

TInstanciaPrograma::TInstanciaPrograma(const QString& pastaInstalacao)
    : pastaPai_(QDir::cleanPath(pastaInstalacao + QStringLiteral("/.."))) {}

TInstanciaPrograma::~TInstanciaPrograma() { liberar(); }

QString TInstanciaPrograma::caminhoIni() const { return pastaPai_ + QLatin1Char('/') + ARQUIVO_INI; }

QString TInstanciaPrograma::caminhoTrava() const { return pastaPai_ + QLatin1Char('/') + ARQUIVO_TRAVA; }

void TInstanciaPrograma::liberar() {
    if (descritor_ >= 0) ::close(descritor_);
    descritor_ = -1;
    slot_ = 0;
}

bool TInstanciaPrograma::slotOcupadoPorOutro(int slot) const {
    if (descritor_ < 0) return false;
    struct flock f = descricaoTrava(slot, F_WRLCK);
    // A lock of this very description never conflicts: only others count.
    if (::fcntl(descritor_, F_OFD_GETLK, &f) != 0) return false;
    return f.l_type != F_UNLCK;
}

int TInstanciaPrograma::contarInstanciasAbertas() {
    if (slot_ != 0) return slotOcupadoPorOutro(slot_ == 1 ? 2 : 1) ? 1 : 0;

    const QByteArray caminho = QFile::encodeName(caminhoTrava());
    descritor_ = ::open(caminho.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descritor_ < 0) return 0;
    for (int s = 1; s <= 2; ++s) {
        struct flock f = descricaoTrava(s, F_WRLCK);
        if (::fcntl(descritor_, F_OFD_SETLK, &f) == 0) {
            slot_ = s;
            break;
        }
        if (errno != EACCES && errno != EAGAIN) {
            // Locks not supported there: as if no other copy ran.
            liberar();
            return 0;
        }
    }
    if (slot_ == 0) {
        liberar();
        return 2;
    }
    return slotOcupadoPorOutro(slot_ == 1 ? 2 : 1) ? 1 : 0;
}

bool TInstanciaPrograma::nomeNaoGravadoPorOutro(int slot) const {
    if (descritor_ < 0) return false;
    struct flock f = descricaoNomeNaoGravado(slot, F_WRLCK);
    if (::fcntl(descritor_, F_OFD_GETLK, &f) != 0) return false;
    return f.l_type != F_UNLCK;
}

void TInstanciaPrograma::marcarNomeNaoGravado(bool marcar) {
    if (descritor_ < 0 || slot_ == 0) return;
    struct flock f = descricaoNomeNaoGravado(slot_, marcar ? F_WRLCK : F_UNLCK);
    // Only this copy, the slot's holder, ever takes its byte.
    ::fcntl(descritor_, F_OFD_SETLK, &f);
}

bool TInstanciaPrograma::bancoDeOutraCopiaDesconhecido() const {
    for (int s = 1; s <= 2; ++s)
        if (s != slot_ && slotOcupadoPorOutro(s) && nomeNaoGravadoPorOutro(s)) return true;
    return false;
}

bool TInstanciaPrograma::bancoJaEmUso(const QString& nomeBanco) const {
    try {
        ArquivoIni ini(caminhoIni());
        ini.carregar();
        for (int s = 1; s <= 2; ++s) {
            if (s == slot_ || !slotOcupadoPorOutro(s)) continue;
            if (mesmoCodigo(ini.texto(secaoDoSlot(s), QStringLiteral("nome")), nomeBanco)) return true;
        }
    } catch (...) {
    }
    return false;
}

bool TInstanciaPrograma::travarRegistro(bool travar) const {
    if (descritor_ < 0) return false;
    // Byte 2: neither slot's byte.
    struct flock f = descricaoTrava(3, travar ? F_WRLCK : F_UNLCK);
    QDeadlineTimer prazo(5000);
    while (::fcntl(descritor_, F_OFD_SETLK, &f) != 0) {
        if (!travar || (errno != EACCES && errno != EAGAIN) || prazo.hasExpired()) return false;
        QThread::msleep(20);
    }
    return true;
}

bool TInstanciaPrograma::registrarBancoEmUso(int instancias, const QString& nomeBanco) {
    if (slot_ == 0 || instancias < 0 || instancias > 1) return true;
    const int outro = slot_ == 1 ? 2 : 1;
    // Checked and written in one step: a copy started at the same moment
    // registers before or after, never in between.
    const bool travado = travarRegistro(true);
    const auto soltar = qScopeGuard([&] {
        if (travado) travarRegistro(false);
    });
    const bool outroRoda = slotOcupadoPorOutro(outro);
    // The other copy's database is not known: its name was never written.
    if (outroRoda && nomeNaoGravadoPorOutro(outro)) return false;
    try {
        // A read-only file becomes writable first.
        QFile arquivo(caminhoIni());
        if (arquivo.exists()) arquivo.setPermissions(arquivo.permissions() | QFile::WriteOwner | QFile::ReadOwner);
        ArquivoIni ini(caminhoIni());
        ini.carregar();
        if (outroRoda && mesmoCodigo(ini.texto(secaoDoSlot(outro), QStringLiteral("nome")), nomeBanco)) return false;
        ini.gravar(secaoDoSlot(slot_), QStringLiteral("nome"), nomeBanco);
        if (!outroRoda) ini.gravar(secaoDoSlot(outro), QStringLiteral("nome"), QString());
        ini.salvar();
        marcarNomeNaoGravado(false);
    } catch (const std::exception& e) {
        // This copy runs; what the file names in its slot is not its database.
        marcarNomeNaoGravado(true);
        qWarning().noquote() << QStringLiteral("Registro das cópias em execução não gravado (%1): %2")
                                    .arg(caminhoIni(), mensagemDe(e));
    } catch (...) {
        marcarNomeNaoGravado(true);
        qWarning().noquote() << QStringLiteral("Registro das cópias em execução não gravado (%1).").arg(caminhoIni());
    }
    return true;
}

TInstanciaPrograma& instanciaDoPrograma() {
    static std::unique_ptr<TInstanciaPrograma> instancia;
    if (!instancia) instancia = std::make_unique<TInstanciaPrograma>(pastaInstalacao());
    return *instancia;
}

int contarInstanciasAbertas() { return instanciaDoPrograma().contarInstanciasAbertas(); }
