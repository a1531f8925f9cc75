#include "sale/store/MarcaDaVenda.h"

#include "core/EscritaEmDuvida.h"
#include "platform/text/Windows1252.h"
#include "sale/store/EspelhoVenda.h"

#include <QFile>

#include <array>

#include <sys/stat.h>

void guardarMarcaVendaGravada(const QString& caminho, const TMarcaVendaGravada& marca) {
    TArquivoEmDuvida(caminho).gravar(toWindows1252(linhaMarcaVendaGravada(marca) + QStringLiteral("\r\n")));
}

std::optional<TMarcaVendaGravada> lerArquivoMarcaVendaGravada(const QString& caminho) {
    const std::optional<QByteArray> bytes = TArquivoEmDuvida(caminho).ler();
    if (!bytes) return std::nullopt;
    QString linha = fromWindows1252(*bytes).section(QLatin1Char('\n'), 0, 0);
    if (linha.endsWith(QLatin1Char('\r'))) linha.chop(1);
    if (linha.isEmpty()) throw Excecao(QStringLiteral("A marca de venda gravada está vazia."));
    return lerMarcaVendaGravada(linha);
}

bool apagarMarcaVendaGravada(const QString& caminho) { return TArquivoEmDuvida(caminho).apagar(); }

namespace {

// The file's identity and state: device, inode, size, modification time in
// nanoseconds; none when it is not there.
std::optional<std::array<qint64, 4>> estadoDoArquivo(const QString& caminho) {
    struct stat st {};
    if (::stat(QFile::encodeName(caminho).constData(), &st) != 0) return std::nullopt;
    return std::array<qint64, 4>{static_cast<qint64>(st.st_dev), static_cast<qint64>(st.st_ino),
                                 static_cast<qint64>(st.st_size),
                                 static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

} // namespace

bool TMarcaNoDisco::gravar(const QString& caminho, const TMarcaVendaGravada& marca) {
    const QString linha = linhaMarcaVendaGravada(marca);
    if (estado_ && caminho == caminho_ && linha == linha_ && estadoDoArquivo(caminho) == estado_) return false;
    estado_.reset();
    guardarMarcaVendaGravada(caminho, marca);
    // Replaced whole by each write (a new file takes the name): another
    // writer's file is a new inode or a new time.
    caminho_ = caminho;
    linha_ = linha;
    estado_ = estadoDoArquivo(caminho);
    return true;
}
