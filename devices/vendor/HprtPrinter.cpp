/*
 * Keeps the printer objects in one list and moves raw bytes between a caller and the TPdvDevice
 * inside each object. Callers hold plain pointers, so the open, close and transfer calls first
 * look the pointer up in that list. The usual path is create, open, transfer, close. Standard
 * exceptions from opening or transferring become negative codes.
 */
#include "devices/vendor/HprtPrinter.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace HprtPrinter {

namespace {

// The list holds pointers, not the objects themselves, so an address already handed out stays
// valid when the vector grows.
std::vector<std::unique_ptr<TImpressoraHprt>>& objetos() {
    static std::vector<std::unique_ptr<TImpressoraHprt>> lista;
    return lista;
}

// Compares addresses without reading through the pointer, so a null or unlisted one is refused
// before use.
bool conhecido(const TImpressoraHprt* impressora) {
    if (!impressora) return false;
    const auto& lista = objetos();
    return std::any_of(lista.begin(), lista.end(), [&](const auto& o) { return o.get() == impressora; });
}

// Swallows what Desativar throws, so a failed close cannot hide the result of PrtPortOpenW or stop
// the loop in reiniciar.
void fechar(TImpressoraHprt& impressora) noexcept {
    try {
        impressora.porta.Desativar();
    } catch (...) {
    }
}

}  // namespace

int PrtPrinterCreatorW(TImpressoraHprt** impressora, const QString& modelo) {
    if (!impressora || modelo.trimmed().isEmpty()) return kParametroInvalido;
    auto novo = std::make_unique<TImpressoraHprt>();
    novo->modelo = modelo;
    novo->porta.TimeOutMilissegundos = kEsperaLeituraMs;
    *impressora = novo.get();
    // *impressora is set first because novo is empty after this move.
    objetos().push_back(std::move(novo));
    return kSucesso;
}

int PrtPortOpenW(TImpressoraHprt* impressora, const QString& porta) {
    if (!conhecido(impressora)) return kParametroInvalido;
    // Checked before anything is closed: a refused name leaves an open port as it was.
    if (!vendor::portaAceitaPorBiblioteca(porta)) return kErroAoAbrirPorta;
    const QString real = vendor::portaReal(porta.trimmed());
    TPdvDevice& device = impressora->porta;
    if (device.Ativo() && device.Porta() == real) return kSucesso;
    fechar(*impressora);
    try {
        device.setPorta(real);
        device.Ativar();
    } catch (const std::exception&) {
        fechar(*impressora);
        return kErroAoAbrirPorta;
    }
    return kSucesso;
}

int PrtPortClose(TImpressoraHprt* impressora) {
    if (!conhecido(impressora)) return kParametroInvalido;
    fechar(*impressora);
    return kSucesso;
}

int PrtDirectIO(TImpressoraHprt* impressora, const char* escrita, int tamanhoEscrita, char* leitura,
                int tamanhoLeitura, int* lidos) {
    if (!conhecido(impressora)) return kParametroInvalido;
    const bool escrever = tamanhoEscrita > 0;
    const bool ler = leitura && tamanhoLeitura > 0;
    if ((escrever && !escrita) || (ler && !lidos)) return kParametroInvalido;
    // Zeroed before the port check, so a closed port or a failed transfer reports no bytes.
    if (lidos) *lidos = 0;
    TPdvDevice& device = impressora->porta;
    if (!device.Ativo()) return kPortaFechada;
    try {
        if (escrever) device.EnviaString(QByteArray(escrita, tamanhoEscrita));
        if (ler) {
            const QByteArray resposta = device.LeString(kEsperaLeituraMs);
            // An answer of 40 bytes into a buffer of 16 copies 16 and sets *lidos to 16; an empty
            // answer sets 0 and still succeeds. No NUL is added.
            const int n = static_cast<int>(std::min<qsizetype>(resposta.size(), tamanhoLeitura));
            std::memcpy(leitura, resposta.constData(), static_cast<size_t>(n));
            *lidos = n;
        }
    } catch (const std::exception&) {
        return kErroDeComunicacao;
    }
    return kSucesso;
}

void reiniciar() {
    for (auto& o : objetos()) fechar(*o);
    objetos().clear();
}

std::span<const vendor::TFuncaoExportada> exportacoes() {
    using vendor::exportar;
    static const vendor::TFuncaoExportada tabela[] = {
        exportar("PrtPrinterCreatorW", &PrtPrinterCreatorW),
        exportar("PrtPortOpenW", &PrtPortOpenW),
        exportar("PrtPortClose", &PrtPortClose),
        exportar("PrtDirectIO", &PrtDirectIO),
    };
    return tabela;
}

}  // namespace HprtPrinter
