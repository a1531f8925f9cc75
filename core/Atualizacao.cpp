#include "core/Atualizacao.h"

#include "core/DataModulo.h"
#include "platform/Excecao.h"
#include "platform/db/Esquema.h"
#include "platform/db/Query.h"
#include "platform/fs/Arquivos.h"
#include "platform/ini/ArquivoIni.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QMutexLocker>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kSecao = QStringLiteral("ATUALIZACAO_KELV");
const QString kArquivoChavePadrao = QStringLiteral("ChaveAtualizacao.pem");
const QString kTabelaAssinaturas = QStringLiteral("kelv_assinatura_programa");
constexpr int kTamanhoAssinatura = 64;  // Ed25519

void registrar(const QString& texto) { qWarning().noquote() << "Atualização automática:" << texto; }

// Logs `texto` the first time `chave` comes up in this run of the program.
bool registrarUmaVez(TMemoriaAtualizacao& memoria, const QString& chave, const QString& texto) {
    if (!memoria.primeiraVez(chave)) return false;
    registrar(texto);
    return true;
}

QString textoDoErro() { return QString::fromLocal8Bit(std::strerror(errno)); }

bool sincronizarPasta(const QString& pasta) {
    const int fd = ::open(QFile::encodeName(pasta).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The file's bytes, or nothing when it cannot be read.
std::optional<QByteArray> lerArquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

} // namespace

// --- versions ----------------------------------------------------------------

std::optional<PartesVersao> lerVersao(const QString& texto) {
    if (texto.isNull()) return std::nullopt;
    const QStringList partes = texto.split(QLatin1Char('.'));
    if (partes.size() != 4) return std::nullopt;
    PartesVersao r{};
    for (int i = 0; i < 4; ++i) {
        const QString p = partes[i].trimmed();
        if (p.isEmpty()) return std::nullopt;
        for (const QChar c : p)
            if (c < u'0' || c > u'9') return std::nullopt;
        bool ok = false;
        r[static_cast<size_t>(i)] = p.toInt(&ok);
        if (!ok) return std::nullopt;
    }
    return r;
}

std::optional<Comparacao> compararVersoes(const QString& armazenada, const QString& corrente) {
    const auto s = lerVersao(armazenada);
    const auto r = lerVersao(corrente);
    if (!s || !r) return std::nullopt;
    for (size_t i = 0; i < 4; ++i) {
        if ((*s)[i] > (*r)[i]) return Comparacao::ArmazenadaMaisNova;
        if ((*s)[i] < (*r)[i]) return Comparacao::ArmazenadaMaisAntiga;
    }
    return Comparacao::Iguais;
}

// --- settings ----------------------------------------------------------------

TConfiguracaoAtualizacao lerConfiguracaoAtualizacao(const ArquivoIni& quorvel, const QString& pastaInstalacao) {
    TConfiguracaoAtualizacao c;
    c.ligada = quorvel.texto(kSecao, QStringLiteral("Ligada")).trimmed().toUpper() == u"S";
    // The code names this program's row among every program's published
    // copies: a value that is not a whole number (a letter O for a zero) must
    // not pick another program's row to be read and published over.
    c.codigoSistema = CODIGO_SISTEMA_PADRAO;
    const QString codigo = quorvel.texto(kSecao, QStringLiteral("CodigoSistema")).trimmed();
    if (!codigo.isEmpty()) {
        const std::optional<int> lido = inteiroDoTexto(codigo);
        if (c.ligada && (!lido || *lido <= 0))
            throw Excecao(QStringLiteral("O código do sistema no Quorvel.ini ([ATUALIZACAO_KELV] CodigoSistema) é "
                                         "\"%1\", que não é um número inteiro positivo; a atualização automática fica "
                                         "desligada até que ele seja corrigido.")
                              .arg(codigo));
        if (lido) c.codigoSistema = *lido;
    }
    QString arquivo = quorvel.texto(kSecao, QStringLiteral("ChavePublica")).trimmed();
    if (arquivo.isEmpty()) arquivo = kArquivoChavePadrao;
    c.arquivoChavePublica =
        QDir::isAbsolutePath(arquivo) ? QDir::cleanPath(arquivo) : acharArquivo(pastaInstalacao, arquivo);
    return c;
}

// --- signatures ----------------------------------------------------------------

TChavePublica TChavePublica::dePem(const QByteArray& pem) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())),
                                                  &BIO_free);
    EVP_PKEY* k = bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    TChavePublica r;
    r.chave_ = std::shared_ptr<evp_pkey_st>(k, &EVP_PKEY_free);
    if (!k || EVP_PKEY_get_id(k) != EVP_PKEY_ED25519)
        throw Excecao(QStringLiteral("A chave pública da atualização não é uma chave Ed25519 em formato PEM."));
    return r;
}

TChavePublica TChavePublica::doArquivo(const QString& caminho) {
    const auto pem = lerArquivo(caminho);
    if (!pem)
        throw Excecao(QStringLiteral("Não foi possível ler a chave pública da atualização (%1).")
                          .arg(QDir::toNativeSeparators(caminho)));
    return dePem(*pem);
}

bool TChavePublica::confere(const QByteArray& mensagem, const QByteArray& assinatura) const {
    if (!chave_ || assinatura.size() != kTamanhoAssinatura) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, chave_.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(assinatura.constData()),
                            static_cast<size_t>(assinatura.size()),
                            reinterpret_cast<const unsigned char*>(mensagem.constData()),
                            static_cast<size_t>(mensagem.size())) == 1;
}

QByteArray mensagemAssinada(const QString& versao, const QByteArray& binario) {
    QByteArray m = "KELV100 " + versao.toUtf8() + '\n';
    m.reserve(m.size() + binario.size());
    m += binario;
    return m;
}

// --- the executable on disk -------------------------------------------------------

QString TProgramaLocal::nome() const { return QFileInfo(caminho).fileName(); }
QString TProgramaLocal::caminhoAssinatura() const { return caminho + QStringLiteral(".sig"); }
namespace {

// The new signature while an installation is under way, hidden beside the
// executable: written before anything moves, renamed over
// "<executable>.sig" right after the executable's own rename.
QString caminhoAssinaturaPendente(const TProgramaLocal& programa) {
    return QFileInfo(programa.caminho)
        .absoluteDir()
        .filePath(QStringLiteral(".") + QFileInfo(programa.caminhoAssinatura()).fileName() + QStringLiteral(".novo"));
}

// The executable's signature, read; when "<executable>.sig" is not its own
// and the pending one is (a stop between the two renames of an
// installation), the pending one first takes its place. Nothing when
// neither signs these bytes.
std::optional<QByteArray> assinaturaDoPrograma(const TProgramaLocal& programa,
                                               const std::function<bool(const QByteArray&)>& confere) {
    const auto atual = lerArquivo(programa.caminhoAssinatura());
    if (atual && confere(*atual)) return atual;
    const QString pendente = caminhoAssinaturaPendente(programa);
    const auto lida = lerArquivo(pendente);
    if (!lida || !confere(*lida)) return std::nullopt;
    // The installation stopped after the executable took its place: the
    // pair is completed now.
    if (::rename(QFile::encodeName(pendente).constData(), QFile::encodeName(programa.caminhoAssinatura()).constData()) ==
        0)
        sincronizarPasta(QFileInfo(programa.caminho).absolutePath());
    return lida;
}

} // namespace

namespace {

// An exclusive lock on a folder (flock on the folder itself: nothing is
// left in it), dropped when the object goes. Held by an open file
// description, so two installations of one process exclude each other as
// two processes do.
class TravaDaPasta {
public:
    enum class Estado { Tomada, Ocupada, SemTrava };
    explicit TravaDaPasta(const QString& pasta)
        : fd_(::open(QFile::encodeName(pasta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~TravaDaPasta() {
        if (fd_ >= 0) ::close(fd_);
    }
    TravaDaPasta(const TravaDaPasta&) = delete;
    TravaDaPasta& operator=(const TravaDaPasta&) = delete;

    Estado tentar() {
        if (fd_ < 0) return Estado::SemTrava;
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return Estado::Tomada;
        return errno == EWOULDBLOCK || errno == EINTR ? Estado::Ocupada : Estado::SemTrava;
    }

private:
    int fd_;
};

} // namespace

QString TProgramaLocal::caminhoBackup() const {
    return QFileInfo(caminho).absoluteDir().filePath(QStringLiteral("OLD_") + nome());
}

bool TSubstituicaoExecutavel::gravar(QFile& arquivo, const QByteArray& bytes) {
    return arquivo.write(bytes) == bytes.size();
}

bool TSubstituicaoExecutavel::instalar(const TProgramaLocal& programa, const QByteArray& binario,
                                       const QByteArray& assinatura,
                                       const std::function<bool(const QByteArray&)>& confere, QString& motivo) {
    const QString pasta = QFileInfo(programa.caminho).absolutePath();
    const QString novo = QDir(pasta).filePath(QStringLiteral(".") + programa.nome() + QStringLiteral(".novo"));
    const QString assinaturaNova = caminhoAssinaturaPendente(programa);
    const QString backup = programa.caminhoBackup();
    const QString backupNovo = backup + QStringLiteral(".novo");
    auto falhar = [&](const QString& m) {
        motivo = m;
        QFile::remove(novo);
        QFile::remove(assinaturaNova);
        QFile::remove(backupNovo);
        return false;
    };

    // 0. The folder's lock: another copy of the program installing here
    //    is waited for. A file system without locks installs as before.
    TravaDaPasta trava(pasta);
    TravaDaPasta::Estado estado = trava.tentar();
    if (estado == TravaDaPasta::Estado::Ocupada) {
        outraCopiaInstalando();
        const QDeadlineTimer prazo{std::chrono::seconds{ESPERA_OUTRA_INSTALACAO}};
        while (estado == TravaDaPasta::Estado::Ocupada && !prazo.hasExpired()) {
            QThread::msleep(50);
            estado = trava.tentar();
        }
        if (estado == TravaDaPasta::Estado::Ocupada) {
            motivo = QStringLiteral("outra cópia do programa ainda está instalando uma versão em %1").arg(pasta);
            return false;
        }
    }
    // Read once the lock is held: another copy may have just put its file
    // in place.
    const QFileInfo atual(programa.caminho);
    // These very bytes already in place (another copy installed them):
    // nothing moves.
    if (const auto noLugar = lerArquivo(programa.caminho); noLugar && *noLugar == binario && atual.isExecutable()) {
        motivo = QStringLiteral("a nova versão já estava em %1, instalada por outra cópia do programa")
                     .arg(programa.caminho);
        return true;
    }

    QFile::remove(novo);
    QFile::remove(assinaturaNova);

    // 1. The new copy beside the running file, on disk before anything moves.
    {
        QFile f(novo);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return falhar(QStringLiteral("não foi possível criar %1: %2").arg(novo, f.errorString()));
        if (!gravar(f, binario) || !f.flush())
            return falhar(QStringLiteral("não foi possível gravar %1: %2").arg(novo, f.errorString()));
        if (::fsync(f.handle()) != 0)
            return falhar(QStringLiteral("não foi possível descarregar %1: %2").arg(novo, textoDoErro()));
        // The running file's permissions, executable by its owner at least.
        QFileDevice::Permissions permissoes =
            atual.exists() ? atual.permissions() : QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        permissoes |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
        if (!f.setPermissions(permissoes))
            return falhar(QStringLiteral("não foi possível tornar %1 executável").arg(novo));
        f.close();
    }

    // 1b. Its signature beside it, on disk as well.
    {
        QFile f(assinaturaNova);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(assinatura) != assinatura.size() ||
            !f.flush() || ::fsync(f.handle()) != 0)
            return falhar(QStringLiteral("não foi possível gravar %1: %2").arg(assinaturaNova, f.errorString()));
        f.close();
    }

    // 2. What landed on disk: its size, its signature and the executable bit.
    const QFileInfo escrito(novo);
    if (escrito.size() != binario.size())
        return falhar(QStringLiteral("%1 tem %2 bytes em vez de %3").arg(novo).arg(escrito.size()).arg(binario.size()));
    if (!escrito.isExecutable()) return falhar(QStringLiteral("%1 não é executável").arg(novo));
    const auto lido = lerArquivo(novo);
    if (!lido || !confere(*lido)) return falhar(QStringLiteral("a assinatura de %1 não confere").arg(novo));

    // 3. The old file kept as the backup: a second name for it (a copy when
    //    the file system has no hard links) that replaces the older backup in
    //    one step; the running file does not move.
    QFile::remove(backupNovo);
    if (atual.exists()) {
        if (::link(QFile::encodeName(programa.caminho).constData(), QFile::encodeName(backupNovo).constData()) != 0 &&
            !QFile::copy(programa.caminho, backupNovo))
            return falhar(QStringLiteral("não foi possível guardar a cópia de segurança %1").arg(backup));
        if (::rename(QFile::encodeName(backupNovo).constData(), QFile::encodeName(backup).constData()) != 0)
            return falhar(QStringLiteral("não foi possível guardar a cópia de segurança %1: %2").arg(backup, textoDoErro()));
    }

    // 4. The new copy takes the executable's name in one step, then its
    //    signature the signature's.
    if (::rename(QFile::encodeName(novo).constData(), QFile::encodeName(programa.caminho).constData()) != 0)
        return falhar(QStringLiteral("não foi possível substituir %1: %2").arg(programa.caminho, textoDoErro()));
    if (::rename(QFile::encodeName(assinaturaNova).constData(),
                 QFile::encodeName(programa.caminhoAssinatura()).constData()) != 0) {
        motivo = QStringLiteral("a assinatura da nova versão não foi gravada em %1 (%2); ela não poderá ser publicada "
                                "por este caixa")
                     .arg(programa.caminhoAssinatura(), textoDoErro());
        QFile::remove(assinaturaNova);
    }
    sincronizarPasta(pasta);
    return true;
}

// --- the memory of one run ----------------------------------------------------------

bool TMemoriaAtualizacao::primeiraVez(const QString& chave) {
    QMutexLocker l(&trava_);
    if (vistas_.contains(chave)) return false;
    vistas_.insert(chave);
    return true;
}

QString TMemoriaAtualizacao::versaoInstalada() const {
    QMutexLocker l(&trava_);
    return instalada_;
}

void TMemoriaAtualizacao::instalou(const QString& versao) {
    QMutexLocker l(&trava_);
    instalada_ = versao;
}

void TMemoriaAtualizacao::recusou(const QString& versao, const QByteArray& resumo) {
    QMutexLocker l(&trava_);
    versaoRecusada_ = versao;
    resumoRecusado_ = resumo;
}

bool TMemoriaAtualizacao::recusada(const QString& versao, const QByteArray& resumo) const {
    QMutexLocker l(&trava_);
    return !resumoRecusado_.isEmpty() && versao == versaoRecusada_ && resumo == resumoRecusado_;
}

QByteArray resumoDaCopiaPublicada(qint64 tamanho, const QByteArray& assinatura) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(QByteArray(QByteArray::number(tamanho) + '\n'));
    h.addData(assinatura);
    return h.result();
}

// --- one check ------------------------------------------------------------------

namespace {

const QString kFalhaAtualizacao =
    QStringLiteral("Ocorreu um problema durante a atualização. O sistema não foi atualizado");

// This executable and its signature, when the signature verifies.
std::optional<std::pair<QByteArray, QByteArray>> programaAssinado(const TAmbienteAtualizacao& a) {
    const auto binario = lerArquivo(a.programa.caminho);
    if (!binario) {
        registrarUmaVez(*a.memoria, QStringLiteral("ler-executavel"),
                        QStringLiteral("não foi possível ler o executável %1; nada foi publicado.").arg(a.programa.caminho));
        return std::nullopt;
    }
    const auto assinatura = assinaturaDoPrograma(a.programa, [&](const QByteArray& s) {
        return a.chave.confere(mensagemAssinada(a.programa.versao, *binario), s);
    });
    if (!assinatura) {
        registrarUmaVez(*a.memoria, QStringLiteral("assinatura-local"),
                        QStringLiteral("o executável desta versão (%1) não tem assinatura válida em %2; ele não é "
                                       "publicado.")
                            .arg(a.programa.versao, a.programa.caminhoAssinatura()));
        return std::nullopt;
    }
    return std::make_pair(*binario, *assinatura);
}

} // namespace

QString sqlPrimeiraPublicacao() {
    return QStringLiteral("INSERT INTO ProgramasQuorvel VALUES(:cdSistema,:nrVersao,:dsBinary,1)");
}

QString sqlNovaPublicacao() {
    return QStringLiteral("UPDATE ProgramasQuorvel SET nrVersao = :nrVersao,dsBinary = :dsBinary WHERE "
                          "cdSistema = :cdSistema and nrVersao = :lida");
}

namespace {

void gravarAssinatura(db::Conexao& c, int codigo, const QByteArray& assinatura) {
    db::Query q(c);
    q.setSQL(QStringLiteral("delete from kelv_assinatura_programa where cdSistema = :cdSistema"));
    q.param(QStringLiteral("cdSistema"), codigo);
    q.execSQL();
    q.setSQL(QStringLiteral("insert into kelv_assinatura_programa (cdSistema, dsAssinatura) values (:cdSistema, "
                            ":dsAssinatura)"));
    q.param(QStringLiteral("cdSistema"), codigo).param(QStringLiteral("dsAssinatura"), QVariant(assinatura));
    q.execSQL();
}

// Publishes this executable: as the first copy of the code, or over the copy
// of version `sobre` (only while the row still holds that version: another
// till may have published since it was read).
bool publicar(db::Conexao& c, const TAmbienteAtualizacao& a, const std::optional<QString>& sobre) {
    const auto assinado = programaAssinado(a);
    if (!assinado) return false;
    try {
        db::Transacao t(c);
        db::Query q(c);
        if (!sobre) {
            q.setSQL(sqlPrimeiraPublicacao());
        } else {
            q.setSQL(sqlNovaPublicacao());
            q.param(QStringLiteral("lida"), *sobre);
        }
        q.param(QStringLiteral("cdSistema"), a.codigoSistema)
            .param(QStringLiteral("nrVersao"), a.programa.versao)
            .param(QStringLiteral("dsBinary"), QVariant(assinado->first));
        if (q.execSQL() != 1) return false;
        gravarAssinatura(c, a.codigoSistema, assinado->second);
        t.confirmar();
    } catch (const std::exception&) {
        // The row as it stands now decides. This till's own copy (this
        // version and these bytes, written in the same transaction as its
        // signature): the COMMIT was stored and only its answer lost, so it
        // was published. The first copy: another till's row of the same
        // code written between this check's read and its insert (the key
        // refuses the second) is no failure: nothing was published here,
        // and the next check decides by that row. Anything else, or no
        // row, fails as it came.
        db::Query l(c);
        l.setSQL(QStringLiteral("select nrVersao, dsBinary from ProgramasQuorvel where cdSistema = :cdSistema"));
        l.param(QStringLiteral("cdSistema"), a.codigoSistema);
        l.open();
        if (l.eof()) throw;
        const QString versao = l.campo(QStringLiteral("nrVersao")).asString();
        const bool propria = versao == a.programa.versao && l.campo(QStringLiteral("dsBinary")).asBytes() == assinado->first;
        l.close();
        if (!propria && sobre) throw;
        if (!propria) {
            registrar(QStringLiteral("a versão %1 não foi publicada para o código %2: outro caixa publicou a versão %3 "
                                     "primeiro.")
                          .arg(a.programa.versao)
                          .arg(a.codigoSistema)
                          .arg(versao));
            return false;
        }
    }
    registrar(QStringLiteral("versão %1 publicada para o código %2.").arg(a.programa.versao).arg(a.codigoSistema));
    return true;
}

// Installs the published copy for the next start, when its signature verifies.
// A copy that failed its check is not fetched again while its row stays the
// same (version, size and signature); `lida` tells whether the bytes came.
bool substituir(db::Conexao& c, const TAmbienteAtualizacao& a, const AvisarOperador& avisar, bool& lida,
                QString& porque) {
    lida = false;
    db::Query q(c);
    q.setSQL(QStringLiteral("select P.nrVersao, length(P.dsBinary) as tamanho, A.dsAssinatura from ProgramasQuorvel P "
                            "{NOLOCK} left join kelv_assinatura_programa A {NOLOCK} on A.cdSistema = P.cdSistema "
                            "where P.cdSistema = :cdSistema"));
    q.param(QStringLiteral("cdSistema"), a.codigoSistema);
    q.open();
    if (q.eof()) return false;
    {
        const db::Campo tamanho = q.campo(QStringLiteral("tamanho"));
        const QString versaoDaLinha = q.campo(QStringLiteral("nrVersao")).asString();
        const QByteArray resumo = resumoDaCopiaPublicada(tamanho.isNull() ? -1 : tamanho.asLargeInt(),
                                                         q.campo(QStringLiteral("dsAssinatura")).asBytes());
        q.close();
        if (a.memoria->recusada(versaoDaLinha, resumo)) {
            porque = QStringLiteral("a versão %1 publicada no banco de dados não tem assinatura válida").arg(versaoDaLinha);
            return false;
        }
    }

    q.setSQL(QStringLiteral("select P.nrVersao, P.dsBinary, A.dsAssinatura from ProgramasQuorvel P {NOLOCK} "
                            "left join kelv_assinatura_programa A {NOLOCK} on A.cdSistema = P.cdSistema "
                            "where P.cdSistema = :cdSistema"));
    q.param(QStringLiteral("cdSistema"), a.codigoSistema);
    q.open();
    if (q.eof()) {
        porque = QStringLiteral("a versão publicada saiu do banco de dados durante a verificação");
        return false;
    }
    lida = true;
    // The version that goes with these bytes (the row may have changed since
    // the first read): the signature covers it.
    const QString versao = q.campo(QStringLiteral("nrVersao")).asString();
    const QByteArray binario = q.campo(QStringLiteral("dsBinary")).asBytes();
    const QByteArray assinatura = q.campo(QStringLiteral("dsAssinatura")).asBytes();
    q.close();
    if (compararVersoes(versao, a.programa.versao) != Comparacao::ArmazenadaMaisNova) {
        porque = QStringLiteral("a versão publicada mudou para %1 durante a verificação").arg(versao);
        return false;
    }

    if (!a.chave.confere(mensagemAssinada(versao, binario), assinatura)) {
        porque = QStringLiteral("a versão %1 publicada no banco de dados não tem assinatura válida").arg(versao);
        a.memoria->recusou(versao, resumoDaCopiaPublicada(binario.size(), assinatura));
        if (registrarUmaVez(*a.memoria, QStringLiteral("assinatura:") + versao,
                            QStringLiteral("a versão %1 publicada para o código %2 não tem assinatura válida; ela não "
                                           "foi instalada.")
                                .arg(versao)
                                .arg(a.codigoSistema)))
            avisar({QStringLiteral("A versão %1 publicada no banco de dados não tem assinatura válida. O sistema não "
                                   "foi atualizado.")
                        .arg(versao),
                    QStringLiteral("Erro"), ui::Icone::Erro, ui::Botoes::Ok, ui::Resposta::Ok});
        return false;
    }

    QString motivo;
    const auto confere = [&](const QByteArray& bytes) { return a.chave.confere(mensagemAssinada(versao, bytes), assinatura); };
    if (!a.substituicao->instalar(a.programa, binario, assinatura, confere, motivo)) {
        registrar(QStringLiteral("a versão %1 não foi instalada: %2").arg(versao, motivo));
        porque = QStringLiteral("a versão %1 não foi instalada: %2").arg(versao, motivo);
        if (a.memoria->primeiraVez(QStringLiteral("falha:") + versao))
            avisar({kFalhaAtualizacao, QStringLiteral("Erro"), ui::Icone::Erro, ui::Botoes::Ok, ui::Resposta::Ok});
        return false;
    }
    if (!motivo.isEmpty()) registrar(motivo);
    a.memoria->instalou(versao);
    registrar(QStringLiteral("versão %1 instalada em %2 para o próximo início.").arg(versao, a.programa.caminho));
    avisar({a.programa.nome() + QStringLiteral(" foi atualizado(a).") +
                QStringLiteral("\r") + QStringLiteral("As alterações terão efeito após sua reinicialização."),
            QStringLiteral("Informação"), ui::Icone::Informacao, ui::Botoes::Ok, ui::Resposta::Ok});
    return true;
}

} // namespace

// The decision, on the row of this program's code:
//   no row                         publish this executable as the first copy
//   Flag NULL or 0 or less         nothing
//   stored version not a.b.c.d     nothing (logged once per start)
//   stored newer                   install it for the next start, once its
//                                  signature verifies (and not again once
//                                  installed in this run)
//   stored older                   publish this executable over it
//   equal                          nothing
// This executable is published only with a signature that verifies.
TResultadoAtualizacao verificarAtualizacao(db::Conexao& c, const TAmbienteAtualizacao& a,
                                           const AvisarOperador& avisar, AlcanceVerificacao alcance) {
    TResultadoAtualizacao r;
    const bool publica = alcance == AlcanceVerificacao::Completo;
    if (a.chave.vazia()) {
        registrarUmaVez(*a.memoria, QStringLiteral("sem-chave"), QStringLiteral("sem chave pública, nada é verificado."));
        r.motivo = QStringLiteral("não há chave pública para conferir a versão publicada");
        return r;
    }
    db::Query q(c);
    q.setSQL(QStringLiteral("select nrVersao as versao, COALESCE(Flag,0) as nrFlag from ProgramasQuorvel {NOLOCK} "
                            "Where cdSistema = :cdSistema"));
    q.param(QStringLiteral("cdSistema"), a.codigoSistema);
    q.open();
    if (q.eof()) {
        q.close();
        r.decisao = Decisao::PublicarNovo;
        if (publica) r.feito = publicar(c, a, std::nullopt);
        else r.motivo = QStringLiteral("nenhuma versão está publicada no banco de dados para o código %1").arg(a.codigoSistema);
        return r;
    }
    const db::Campo campoVersao = q.campo(QStringLiteral("versao"));
    const QString armazenada = campoVersao.isNull() ? QString() : campoVersao.asString();
    const int flag = q.campo(QStringLiteral("nrFlag")).asInteger();
    q.close();
    if (flag <= 0) {
        r.motivo = QStringLiteral("a versão publicada para o código %1 não está liberada (Flag)").arg(a.codigoSistema);
        return r;
    }

    const auto comparacao = compararVersoes(armazenada, a.programa.versao);
    if (!comparacao) {
        registrarUmaVez(*a.memoria, QStringLiteral("versao-invalida:") + (campoVersao.isNull() ? QStringLiteral("NULL") : armazenada),
                        QStringLiteral("a versão publicada para o código %1 (%2) não tem quatro partes numéricas; "
                                       "ela é ignorada.")
                            .arg(a.codigoSistema)
                            .arg(campoVersao.isNull() ? QStringLiteral("NULL") : QString(QLatin1Char('"') + armazenada + QLatin1Char('"'))));
        r.motivo = QStringLiteral("a versão publicada para o código %1 não tem quatro partes numéricas").arg(a.codigoSistema);
        return r;
    }
    switch (*comparacao) {
    case Comparacao::Iguais:
        r.motivo = QStringLiteral("a versão publicada no banco de dados (%1) é esta mesma").arg(armazenada);
        break;
    case Comparacao::ArmazenadaMaisAntiga:
        r.decisao = Decisao::PublicarSobre;
        if (publica) r.feito = publicar(c, a, armazenada);
        else r.motivo = QStringLiteral("a versão publicada no banco de dados (%1) é mais antiga que esta (%2)")
                            .arg(armazenada, a.programa.versao);
        break;
    case Comparacao::ArmazenadaMaisNova:
        if (armazenada == a.memoria->versaoInstalada()) break;
        r.decisao = Decisao::Substituir;
        r.feito = substituir(c, a, avisar, r.copiaLida, r.motivo);
        break;
    }
    return r;
}

// --- the worker thread -----------------------------------------------------------

namespace {
// One check at a time in the whole process.
QMutex g_verificando;
} // namespace

TAtualizacao::TAtualizacao(TAmbienteAtualizacao ambiente, QObject* pai)
    : QThread(pai), ambiente_(std::move(ambiente)) {
    setObjectName(QStringLiteral("TAtualizacao"));
}

void TAtualizacao::run() {
    if (!g_verificando.tryLock()) {
        resultado_.ocupado = true;
        return;
    }
    const auto avisar = [](const ui::Mensagem& m) {
        // The operator is told by the main thread; the check goes on.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [m] { ui::mostrar(m); }, Qt::QueuedConnection);
    };
    try {
        // Opened, used and closed on this thread.
        db::Conexao ConexaoThread(QStringLiteral("ConexaoThread"));
        ConexaoThread.definirTempoLimite(ESPERA_BANCO_OCUPADO);
        ConexaoThread.definirPastaBase(ambiente_.pastaBase);
        ConexaoThread.definirEsperaPorBloqueio(ambiente_.esperaPorBloqueio);
        ConexaoThread.definirTempoDeComando(ambiente_.tempoDeComando);
        ConexaoThread.definirStringConexao(ambiente_.stringConexao);
        ConexaoThread.abrir();
        resultado_ = verificarAtualizacao(ConexaoThread, ambiente_, avisar);
        ConexaoThread.fechar();
    } catch (const std::exception& e) {
        resultado_.erro = mensagemDe(e);
        registrar(QStringLiteral("a verificação falhou: ") + resultado_.erro);
    }
    g_verificando.unlock();
}

// --- start-up ---------------------------------------------------------------------

QString motivoAtualizacaoDesligada(db::Motor motor, bool temTabelaDeAssinaturas) {
    if (motor == db::Motor::SQLServer)
        return QStringLiteral("no SQL Server, cujo esquema este programa não altera, a atualização fica desligada.");
    if (!temTabelaDeAssinaturas)
        return QStringLiteral("o banco de dados não tem a tabela %1 (não foi criado por este programa); a atualização "
                              "fica desligada.")
            .arg(kTabelaAssinaturas);
    return {};
}

namespace {

// The self-update as Quorvel.ini sets it for this connection: nothing when
// it is off; else the environment of a check, or, in `motivo`, why it
// cannot run here (logged).
std::optional<TAmbienteAtualizacao> ambienteConfigurado(db::Conexao& conexao, const QString& pastaInstalacao,
                                                        const QString& caminhoExecutavel, QString& motivo) {
    ArquivoIni quorvel(acharArquivo(pastaInstalacao, QStringLiteral("Quorvel.ini")));
    TConfiguracaoAtualizacao config;
    try {
        quorvel.carregar();
        config = lerConfiguracaoAtualizacao(quorvel, pastaInstalacao);
    } catch (const std::exception& e) {
        registrar(mensagemDe(e));
        return std::nullopt;
    }
    if (!config.ligada) return std::nullopt;
    TAmbienteAtualizacao ambiente;
    if (!conexao.conectada()) {
        motivo = QStringLiteral("o banco de dados não está conectado");
        return ambiente;
    }
    const db::Motor motor = conexao.motor();
    motivo = motivoAtualizacaoDesligada(motor,
                                        motor != db::Motor::SQLServer && db::tabelaExiste(conexao, kTabelaAssinaturas));
    if (!motivo.isEmpty()) {
        registrar(motivo);
        return ambiente;
    }
    try {
        ambiente.chave = TChavePublica::doArquivo(config.arquivoChavePublica);
    } catch (const std::exception& e) {
        motivo = mensagemDe(e);
        registrar(motivo + QStringLiteral(" A atualização fica desligada."));
        return ambiente;
    }
    ambiente.pastaBase = pastaInstalacao;
    ambiente.codigoSistema = config.codigoSistema;
    ambiente.programa = {QFileInfo(caminhoExecutavel).absoluteFilePath(), QStringLiteral(KELV_VERSAO)};
    return ambiente;
}

QString g_executavel;

} // namespace

void definirExecutavelDoPrograma(const QString& caminho) { g_executavel = caminho; }
QString executavelDoPrograma() { return g_executavel; }

bool ligarAtualizacaoConfigurada(TDModulo& dm, const QString& pastaInstalacao, const QString& caminhoExecutavel) {
    QString motivo;
    std::optional<TAmbienteAtualizacao> ambiente = ambienteConfigurado(dm.Conexao, pastaInstalacao, caminhoExecutavel, motivo);
    if (!ambiente || !motivo.isEmpty()) return false;
    dm.ligarAtualizacao(std::move(*ambiente));
    return true;
}

std::optional<TAtualizacaoNaRecusa> atualizarNaRecusa(db::Conexao& conexao, const QString& pastaInstalacao,
                                                       const QString& caminhoExecutavel) {
    QString motivo;
    const std::optional<TAmbienteAtualizacao> ambiente =
        ambienteConfigurado(conexao, pastaInstalacao, caminhoExecutavel, motivo);
    if (!ambiente) return std::nullopt;
    TAtualizacaoNaRecusa r;
    if (!motivo.isEmpty()) {
        r.motivo = motivo;
        while (r.motivo.endsWith(u'.')) r.motivo.chop(1);
        return r;
    }
    if (caminhoExecutavel.isEmpty()) {
        r.motivo = QStringLiteral("o executável do programa não é conhecido");
        return r;
    }
    // A check of the thread may not run beside this one (none runs yet at
    // the start; the lock keeps the rule of one at a time all the same).
    if (!g_verificando.tryLock()) {
        r.motivo = QStringLiteral("outra verificação da atualização está em andamento");
        return r;
    }
    try {
        // The operator hears the outcome in the refusal's one message.
        const TResultadoAtualizacao feito =
            verificarAtualizacao(conexao, *ambiente, [](const ui::Mensagem&) {}, AlcanceVerificacao::SoInstalar);
        if (feito.feito) r.instalada = ambiente->memoria->versaoInstalada();
        else r.motivo = feito.motivo.isEmpty() ? QStringLiteral("nenhuma versão mais nova foi instalada") : feito.motivo;
    } catch (const std::exception& e) {
        r.motivo = QStringLiteral("a versão publicada não pôde ser lida no banco de dados (%1)").arg(mensagemDe(e));
        registrar(QStringLiteral("a verificação no início recusado falhou: ") + mensagemDe(e));
    }
    g_verificando.unlock();
    // One sentence in the refusal's message.
    while (r.motivo.endsWith(u'.')) r.motivo.chop(1);
    return r;
}
