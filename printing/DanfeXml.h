#pragma once
// The A4 DANFE of an NF-e or NFC-e XML: each page of fifteen items is filled
// on its own TFormDanfe, saved as
//   <installation>/Nota Fiscal Eletrônica/Reimpressão/<codigoPasta>/<nNF 7 digits>-<page>-<total> - <key>.pdf
// (without a key: the issuer's CNPJ or CPF, the model and the series, as
// "<doc>-<mod>-<serie>"), "<nNF 7 digits>-<page>-<total>.pdf" a copy of the
// page drawn last (fiscal/PdfDaNota.h), and shown in the modal preview; the next page follows when the preview
// closes. It is a preview: the access key, its bar codes and the protocol
// stay empty.

#include "core/Objetos.h"

#include <QString>

#include <memory>

namespace db {
class Conexao;
}
namespace pugi {
class xml_node;
}
namespace rel {
struct Documento;
}
struct TConfiguracoesPrincipal;
class TFormDanfe;

// Where a finished page goes: the report's modal preview by default; tests
// record the pages instead of showing them.
class VisualizacaoDanfe {
public:
    virtual ~VisualizacaoDanfe() = default;
    // Shows the page saved in `arquivoPdf`; returns when the preview closes.
    virtual void visualizar(const rel::Documento& pagina, const QString& arquivoPdf) = 0;
};

// The report's modal preview (rel::saidaRelatorio()).
class VisualizacaoDanfeNaTela : public VisualizacaoDanfe {
public:
    void visualizar(const rel::Documento& pagina, const QString& arquivoPdf) override;
};

// What the pages read besides the XML.
struct ContextoDanfe {
    // The sale screen's settings: issuer address, e-mail and state, logo,
    // tipoCampoDanf, danfeDuasLinhas, tipoAtividade, vCasasQtd, vCasasPreco.
    const TConfiguracoesPrincipal* principal = nullptr;
    int ambienteNFe = 0;                    // 4: the contingency block prints
    bool emitenteSoLogo = false;            // profile switch danfeEmitenteSoLogo
    bool especificacao = false;             // the sale's "Especificação" box is ticked
    const TLista<TItemNF>* itensDaVenda = nullptr;   // the sale's items; null without a sale screen
    db::Conexao* conexao = nullptr;         // product look-ups of items the sale does not hold
    QString pastaLogo;                      // folder of Logo_Cupom.JPG; empty: the current folder
    VisualizacaoDanfe* visualizacao = nullptr;   // null: the preview on screen

    // The counters of the pages of one note; the caller sets them to 1, 0 and
    // 0 before the first page, and they are back there when all pages are
    // done or a page failed.
    int proximoItemDanfe = 1;
    int paginaDanfe = 0;
    double totalPaginasDanfe = 0;
};

// Produces, saves and shows every page of the note in `textoXml` (or, when
// empty, of the file `arquivoXml`). The root may be NFe or nfeProc. A note
// without items shows and saves nothing. A failure ends the page with its
// message in a box; pages already saved stay.
void gerarDanfeXml(ContextoDanfe& contexto, int codigoPasta, const QString& arquivoXml, const QString& textoXml);

// Fills row `linha` (1-15) of the page from item contexto.proximoItemDanfe
// of the note whose infNFe is given, then adds 1 to proximoItemDanfe in every
// case. Raises Excecao on a quantity or price that is not a number.
void preencherItemDanfe(ContextoDanfe& contexto, TFormDanfe& pagina, int linha, const pugi::xml_node& infNFe);

// The [F5] "Pré-Visualizar DANFE" of the additional-data dialog: previews the
// note restored from a distribution XML in this sale (`xmlRestauradoDaVenda`);
// without one it says that the preview comes after the emission. The folder
// is the recipient's person code (0 when it is not a number).
void previsualizarDanfeDaVenda(ContextoDanfe& contexto, const QString& codigoDestinatario,
                               const QString& xmlRestauradoDaVenda);
