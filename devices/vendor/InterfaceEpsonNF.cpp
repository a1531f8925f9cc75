/*
 * Runs one Epson printer, held in a single static state that the port, printing and query
 * functions share. Work on the printer is passed as a lambda to executar, whose false result
 * becomes the 0 that the caller sees. Tagged text is decoded, translated through kTags and printed
 * by the driver, while ComandoTX hands its bytes directly to the device. The status functions ask
 * for one byte at a time and turn its bits into the library's own codes.
 */
#include "devices/vendor/InterfaceEpsonNF.h"

#include "devices/PdvEscPosEpson.h"
#include "devices/PdvPosPrinter.h"

namespace InterfaceEpsonNF {

namespace {

vendor::TImpressoraDaBiblioteca& estado() {
    static vendor::TImpressoraDaBiblioteca impressora{ppEscPosEpson};
    return impressora;
}

// <gui> and <g> do nothing: the action hangs on the closing tag, so a pair cuts or opens the
// drawer once.
const vendor::TTagDaBiblioteca kTags[] = {
    {"<b>", vendor::TAcaoTag::LigaNegrito},    {"</b>", vendor::TAcaoTag::DesligaNegrito},
    {"<ce>", vendor::TAcaoTag::Centro},        {"</ce>", vendor::TAcaoTag::FimCentro},
    {"<c>", vendor::TAcaoTag::LigaCondensado}, {"</c>", vendor::TAcaoTag::DesligaCondensado},
    {"<gui>", vendor::TAcaoTag::Nada},         {"</gui>", vendor::TAcaoTag::Corte},
    {"<g>", vendor::TAcaoTag::Nada},           {"</g>", vendor::TAcaoTag::Gaveta},
};

// The byte answered to a real-time status query (DLE EOT n), -1 for none:
// for the printer's (1, 2, 4) the first byte of the wait that is a status
// answer, as the driver reads it; the slip's as it comes.
int consultarStatus(TPdvPosPrinter& pp, int n) {
    if (n == 1 || n == 2 || n == 4) return ConsultarStatusTempoReal(pp, bytes({0x10, 0x04, n}), 500);
    const QByteArray r = pp.TxRx(bytes({0x10, 0x04, n}), 1, 500);
    // The cast keeps a byte of 0x80 or above from turning negative: 0xFF as a signed char would
    // look like the -1 for no answer.
    return r.isEmpty() ? -1 : static_cast<quint8>(r[0]);
}

// The text of an identification query (GS I n): "_" + text + NUL.
QByteArray consultarIdentificacao(TPdvPosPrinter& pp, char n) {
    QByteArray r = pp.TxRx(bytes({0x1D, 0x49, n}), 0x00, 500, true);
    if (r.startsWith('_')) r.remove(0, 1);
    return r.trimmed();
}

// A buffer of 5 bytes given "ABC" changes its first 3 and keeps the last 2; given "ABCDEFG" it
// takes "ABCDE". A buffer that is not empty never changes size.
void escreverNoBuffer(QByteArray& buffer, const QByteArray& valor) {
    if (buffer.isEmpty()) {
        buffer = valor;
        return;
    }
    const QByteArray parte = valor.left(buffer.size());
    buffer.replace(0, parte.size(), parte);
}

int lerIdentificacao(QByteArray& buffer, char n) {
    QByteArray valor;
    const bool ok = estado().executar([&](TPdvPosPrinter& pp) { valor = consultarIdentificacao(pp, n); });
    // Two ways to fail: the exchange did not run, or it ran and brought no text. Both return
    // before the buffer is touched.
    if (!ok || valor.isEmpty()) return 0;
    escreverNoBuffer(buffer, valor);
    return 1;
}

}  // namespace

int IniciaPorta(const QByteArray& porta) {
    return estado().abrir(vendor::textoAnsi(porta).trimmed()) ? 1 : 0;
}

int FechaPorta() {
    estado().fechar();
    return 1;
}

int ConfiguraTaxaSerial(int velocidade) {
    if (velocidade <= 0) return 0;
    estado().Velocidade = velocidade;
    return 1;
}

std::span<const vendor::TTagDaBiblioteca> tags() { return kTags; }

int ImprimeTextoTag(const QByteArray& texto) {
    const QString t = vendor::textoAnsi(texto);
    // Translated inside the callback because the column counts come from the printer object.
    const bool ok = estado().executar([&](TPdvPosPrinter& pp) {
        pp.Imprimir(vendor::traduzirTagsDaBiblioteca(t, kTags, pp.ColunasFonteNormal, pp.ColunasFonteCondensada()));
    });
    return ok ? 1 : 0;
}

int ComandoTX(const QByteArray& comando, int tamanho) {
    // Checked first because left() would silently cut a count that is too large.
    if (tamanho < 0 || tamanho > comando.size()) return 0;
    // Nothing to send: answers 1 without touching the port.
    if (tamanho == 0) return 1;
    const QByteArray dados = comando.left(tamanho);
    return estado().executar([&](TPdvPosPrinter& pp) { pp.Device().EnviaString(dados); }) ? 1 : 0;
}

int Le_Status() {
    int resposta = 0;
    estado().executar([&](TPdvPosPrinter& pp) {
        const int offline = consultarStatus(pp, 2);
        // Without this first answer the paper is not asked about and the result stays 0.
        if (offline < 0) return;
        const int papel = consultarStatus(pp, 4);
        // The order ranks the conditions: paper out hides an open cover, which hides an error,
        // which hides low paper. An offline byte of 0x16 (bit 0x04) gives 9, but 0x36 also has
        // 0x20 and gives 32. The papel >= 0 tests matter because -1 has all its bits set and would
        // read as paper out.
        if ((offline & 0x20) || (papel >= 0 && (papel & 0x60)))
            resposta = 32;
        else if (offline & 0x04)
            resposta = 9;
        else if (offline & 0x40)
            resposta = 0;
        else if (papel >= 0 && (papel & 0x0C))
            resposta = 5;
        else
            resposta = 1;
    });
    return resposta;
}

int Le_Status_Gaveta() {
    int resposta = 0;
    estado().executar([&](TPdvPosPrinter& pp) {
        const int b = consultarStatus(pp, 1);
        // 0x16 has bit 0x04 and gives 2; 0x12 lacks it and gives 1. No answer keeps the 0.
        if (b >= 0) resposta = (b & 0x04) ? 2 : 1;
    });
    return resposta;
}

int Le_Status_Slip(QByteArray& status) {
    int b = -1;
    estado().executar([&](TPdvPosPrinter& pp) { b = consultarStatus(pp, 5); });
    if (b < 0) return 0;
    // Grows a short buffer only once there is an answer; characters after the third are kept.
    if (status.size() < 3) status.resize(3, ' ');
    status[0] = (b & 0x08) ? '1' : '0';
    // The two sensor bits are inverted, as a set bit means no slip there: 0x7A (waiting, no slip)
    // gives "100", and 0x12 gives "011".
    status[1] = (b & 0x20) ? '0' : '1';
    status[2] = (b & 0x40) ? '0' : '1';
    return 1;
}

int LeModelo(QByteArray& modelo) {
    return lerIdentificacao(modelo, 'C');
}

int LeNumeroSerie(QByteArray& numeroSerie) {
    return lerIdentificacao(numeroSerie, 'D');
}

int LeMICR(QByteArray&) {
    return 0;
}

TPdvPosPrinter* impressora() {
    return estado().criada();
}

QString ultimoErro() {
    return estado().ultimoErro();
}

void reiniciar() {
    estado().reiniciar();
}

std::span<const vendor::TFuncaoExportada> exportacoes() {
    using vendor::exportar;
    static const vendor::TFuncaoExportada tabela[] = {
        exportar("IniciaPorta", &IniciaPorta),
        exportar("FechaPorta", &FechaPorta),
        exportar("ConfiguraTaxaSerial", &ConfiguraTaxaSerial),
        exportar("ImprimeTextoTag", &ImprimeTextoTag),
        exportar("ComandoTX", &ComandoTX),
        exportar("Le_Status", &Le_Status),
        exportar("Le_Status_Gaveta", &Le_Status_Gaveta),
        exportar("Le_Status_Slip", &Le_Status_Slip),
        exportar("LeModelo", &LeModelo),
        exportar("LeNumeroSerie", &LeNumeroSerie),
        exportar("LeMICR", &LeMICR),
    };
    return tabela;
}

}  // namespace InterfaceEpsonNF
