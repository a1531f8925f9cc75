#include "sale/store/MarcaDaVenda.h"

#include "core/EscritaEmDuvida.h"
#include "platform/text/Windows1252.h"
#include "sale/store/EspelhoVenda.h"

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
