/*
 * Runs one Bematech printer from a single static state holding the printer and the model number.
 * Arguments are checked before the printer is touched, and a value out of range answers
 * kParametroInvalido. Text and cuts reach the driver as tagged text through Imprimir, while
 * ComandoTX sends bytes directly to the device. Both ways go through executar, whose bool becomes
 * 1 or 0.
 */
#include "devices/vendor/MP2032.h"

#include "devices/PdvPosPrinter.h"

namespace MP2032 {

namespace {

struct TEstado {
    vendor::TImpressoraDaBiblioteca impressora{ppEscBematech};
    // -1 stands for no model given, as accepted numbers start at 0.
    int modelo = -1;   // as given to ConfiguraModeloImpressora
};

TEstado& estado() {
    static TEstado e;
    return e;
}

// Strict on purpose: a 2 or a -1 is refused, not taken as on.
bool chave(int valor) {
    return valor == 0 || valor == 1;
}

// Line ends as the printer takes them: one LF for LF, CR LF, LF CR or CR.
QString linhasComLF(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
            r += c;
            continue;
        }
        r += QLatin1Char('\n');
        // Only the opposite character completes a pair, so blank lines survive: CR LF CR LF gives
        // two LFs, and so does LF LF.
        const QChar par = c == QLatin1Char('\r') ? QLatin1Char('\n') : QLatin1Char('\r');
        if (i + 1 < texto.size() && texto[i + 1] == par) ++i;
    }
    return r;
}

}  // namespace

int ConfiguraModeloImpressora(int modelo) {
    if (modelo < 0) return kParametroInvalido;
    estado().modelo = modelo;
    return 1;
}

int IniciaPorta(const QByteArray& porta) {
    return estado().impressora.abrir(vendor::textoAnsi(porta).trimmed()) ? 1 : 0;
}

int FechaPorta() {
    estado().impressora.fechar();
    return 1;
}

int FormataTX(const QByteArray& texto, int tipoLetra, int italico, int sublinhado, int expandido, int enfatizado) {
    if ((tipoLetra != 1 && tipoLetra != 2) || !chave(italico) || !chave(sublinhado) || !chave(expandido) ||
        !chave(enfatizado))
        return kParametroInvalido;
    QString abre, fecha;
    auto atributo = [&](bool ligado, const char* liga, const char* desliga) {
        if (!ligado) return;
        abre += QLatin1String(liga);
        // Prepending closes the tags in reverse order: condensed with bold gives "<c><n>" before
        // the text and "</n></c>" after it.
        fecha.prepend(QLatin1String(desliga));
    };
    atributo(tipoLetra == 1, "<c>", "</c>");
    atributo(italico == 1, "<i>", "</i>");
    atributo(sublinhado == 1, "<s>", "</s>");
    atributo(expandido == 1, "<e>", "</e>");
    atributo(enfatizado == 1, "<n>", "</n>");
    // Only the caller's text is made literal, so a "<c>" inside it prints as characters while the
    // tags in abre and fecha still act.
    const QString corpo = vendor::textoLiteral(linhasComLF(vendor::textoAnsi(texto)));
    const bool ok = estado().impressora.executar([&](TPdvPosPrinter& pp) { pp.Imprimir(abre + corpo + fecha); });
    return ok ? 1 : 0;
}

int AcionaGuilhotina(int modo) {
    if (!chave(modo)) return kParametroInvalido;
    const QString corte = modo == 1 ? QStringLiteral("</corte_total>") : QStringLiteral("</corte_parcial>");
    return estado().impressora.executar([&](TPdvPosPrinter& pp) { pp.Imprimir(corte); }) ? 1 : 0;
}

int ComandoTX(const QByteArray& comando, int tamanho) {
    if (tamanho < 0 || tamanho > comando.size()) return kParametroInvalido;
    // An empty command succeeds without opening the port.
    if (tamanho == 0) return 1;
    const QByteArray dados = comando.left(tamanho);
    return estado().impressora.executar([&](TPdvPosPrinter& pp) { pp.Device().EnviaString(dados); }) ? 1 : 0;
}

TPdvPosPrinter* impressora() {
    return estado().impressora.criada();
}

QString ultimoErro() {
    return estado().impressora.ultimoErro();
}

void reiniciar() {
    estado().impressora.reiniciar();
    // The model sits outside the printer object, so it needs its own reset.
    estado().modelo = -1;
}

std::span<const vendor::TFuncaoExportada> exportacoes() {
    using vendor::exportar;
    static const vendor::TFuncaoExportada tabela[] = {
        exportar("ConfiguraModeloImpressora", &ConfiguraModeloImpressora),
        exportar("IniciaPorta", &IniciaPorta),
        exportar("FechaPorta", &FechaPorta),
        exportar("FormataTX", &FormataTX),
        exportar("AcionaGuilhotina", &AcionaGuilhotina),
        exportar("ComandoTX", &ComandoTX),
    };
    return tabela;
}

}  // namespace MP2032
