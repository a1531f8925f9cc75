#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <span>
#include <typeindex>
#include <vector>

#include "devices/PdvPosPrinterClass.h"

class TPdvPosPrinter;

// What the printer makers' libraries (DarumaFramework, InterfaceEpsonNF,
// MP2032, HprtPrinter) did for this system, done by our own driver: each
// library is a namespace of functions with the makers' names, written from
// what the receipt routines expect of them, and prints through
// TPdvPosPrinter on our port layer. Nothing is created before a library
// function is called, and nothing is needed at start-up.
//
// The port names a library is given are our port layer's ("COM1", "USB",
// "LPT1", "TCP:host:port", "RAW:queue" ...); a name beginning "DLL" is refused,
// since it would route a library through itself.
namespace vendor {

// Blank lines fed before every paper cut a library makes, so that the last
// printed line clears the cutter.
inline constexpr int kLinhasAntesDoCorte = 4;

// ---------------------------------------------------------------------------
// Run-time binding, as the port hooks find a library's function by name.

// One exported function: its name and address with the address's type, so a
// lookup with another signature finds nothing instead of a wrong call.
struct TFuncaoExportada {
    const char* nome;
    std::type_index tipo;
    void (*endereco)();
};

template <class F>
TFuncaoExportada exportar(const char* nome, F* funcao) {
    return {nome, std::type_index(typeid(F*)), reinterpret_cast<void (*)()>(funcao)};
}

// The libraries of this layer are all present; an installation (or a test)
// may withdraw one, and then nothing binds to it. File names compare ignoring
// case ("MP2032.DLL" and "mp2032.dll" are the same library).
bool bibliotecaDisponivel(const QString& arquivo);
void definirBibliotecaDisponivel(const QString& arquivo, bool disponivel);

// The function `nome` of the library `arquivo` with the signature F, or null
// when the library is unknown or withdrawn, lacks the function, or exports it
// with another signature.
const TFuncaoExportada* procurarExportada(const QString& arquivo, const QString& nome);
template <class F>
F* procurarFuncao(const QString& arquivo, const QString& nome) {
    const TFuncaoExportada* f = procurarExportada(arquivo, nome);
    if (!f || f->tipo != std::type_index(typeid(F*))) return nullptr;
    return reinterpret_cast<F*>(f->endereco);
}

// ---------------------------------------------------------------------------
// Port names

// A port name given to a library may lead to another port of ours ("USB" to
// "USB:/dev/usb/lp1" on a till with two USB printers, or to "MEM:" in tests).
// Names compare ignoring case; an empty map maps nothing.
void definirMapaDePortas(const QMap<QString, QString>& mapa);
QString portaReal(const QString& porta);

// Whether a library may open the port: not empty and not a library port.
bool portaAceitaPorBiblioteca(const QString& porta);

// ---------------------------------------------------------------------------
// The printer behind one library

// Our receipt-printer component with the library's command set, created on
// first use. The port stays open from `abrir` to `fechar`; a call made while it
// is closed opens the port last given (or configured) for that call alone.
class TImpressoraDaBiblioteca {
public:
    explicit TImpressoraDaBiblioteca(TPdvPosPrinterModelo modelo);
    ~TImpressoraDaBiblioteca();
    TImpressoraDaBiblioteca(const TImpressoraDaBiblioteca&) = delete;
    TImpressoraDaBiblioteca& operator=(const TImpressoraDaBiblioteca&) = delete;

    // The component, created on first use; null before.
    TPdvPosPrinter* criada() const { return pp_.get(); }
    TPdvPosPrinter& impressora();

    // Serial speed applied when a serial port opens (0: the port layer's).
    int Velocidade = 0;

    // Opens `porta` and keeps it open (the same port already open stays as it
    // is; another one is closed first). The port is remembered even when it
    // fails to open. False on failure, with ultimoErro().
    bool abrir(const QString& porta);
    void fechar();
    bool aberta() const { return aberta_; }
    const QString& porta() const { return porta_; }
    void lembrarPorta(const QString& porta) { porta_ = porta; }

    // Runs `acao` on the open port, or on the remembered port opened for the
    // call. False when there is no port or the port or `acao` fails (the
    // message in ultimoErro()); never throws.
    bool executar(const std::function<void(TPdvPosPrinter&)>& acao);

    const QString& ultimoErro() const { return ultimoErro_; }

    // Closes the port and forgets the component, the port and the speed.
    void reiniciar();

private:
    void ativarEm(const QString& porta);
    void desativar() noexcept;

    TPdvPosPrinterModelo modelo_;
    std::unique_ptr<TPdvPosPrinter> pp_;
    QString porta_;
    bool aberta_ = false;
    QString ultimoErro_;
};

// ---------------------------------------------------------------------------
// Tag languages

// What a library tag does. A block tag (centre, skip lines, beep) acts on the
// text up to its closing tag; a block without its closing tag does nothing.
enum class TAcaoTag {
    Nada,
    LigaNegrito, DesligaNegrito,
    LigaCondensado, DesligaCondensado,
    Centro, FimCentro,
    FimDeLinha,
    SaltarLinhas, FimSaltarLinhas,   // <sl>N</sl>: N line feeds
    Bipe, FimBipe,                   // <sn>N</sn>: N beeps
    Corte,
    Gaveta,
};

struct TTagDaBiblioteca {
    const char* nome;   // lower case, with "<" and ">"
    TAcaoTag acao;
};

// Most line feeds or beeps one tag gives.
inline constexpr int kMaximoRepeticoesTag = 99;

// The text of a library, in its tag language, written in the component's tag
// language (bold, condensed, line feeds, beep, cut, drawer). Tags match
// ignoring case; anything that is not a tag of `tags` prints as it stands,
// also when it looks like a component tag. A centred block gets, on each of
// its lines, the blanks that centre it on `colunas` (on `colunasCondensado`
// while condensed is on); a line as wide or wider is not cut.
QString traduzirTagsDaBiblioteca(const QString& texto, std::span<const TTagDaBiblioteca> tags, int colunas,
                                 int colunasCondensado);

// A text that must print as it stands: each "<" kept from the component's tag
// processor.
QString textoLiteral(const QString& texto);

// The same in a library's tag language: each "<" followed by a tag of `tags`
// that does nothing, so that no tag starts at it ("</gui>" prints as written,
// never cuts). The library prints the same characters as for the text alone.
QString textoLiteralNaBiblioteca(const QString& texto, std::span<const TTagDaBiblioteca> tags);

// The tag languages a receipt is written in: the component's ("ELGINI9",
// "SPOOLER") and the Epson and Daruma libraries'.
enum class TLinguagemTags { Componente, Epson, Daruma };

// A text of the sale (names, descriptions, notes, typed texts) as it must go
// into a receipt written in `linguagem`: printed as written, whatever tag
// words it holds. The receipt's own tags and the shop's configured texts do
// not pass here.
QString textoLiteral(const QString& texto, TLinguagemTags linguagem);

// A text handed over as a zero-terminated ANSI string: the bytes before the
// first NUL, decoded from Windows-1252.
QString textoAnsi(const QByteArray& texto);

}  // namespace vendor
