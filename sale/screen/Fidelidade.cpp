/*
 * Runs the loyalty step of a sale and words its result for the receipts. Once the recipient is
 * confirmed, the enrolled customer is loaded, a prize is chosen, and it either becomes a sale
 * line, sets the document discount on the NF-e tab, or waits for F2. The customer and the prize
 * are kept in the sale screen, not here, so the text routines read later what the step left there.
 * A prize that cannot be applied is reset, and the texts then treat the sale as having none.
 */
#include "sale/screen/Fidelidade.h"

#include "core/DataModulo.h"
#include "core/Funcoes.h"
#include "platform/money/TextoDecimal.h"
#include "core/NEGCliente.h"
#include "core/NEGUsoPontos.h"
#include "platform/Excecao.h"
#include "platform/ui/Mensagem.h"
#include "sale/items/ConsultaProduto.h"
#include "sale/dialogs/FrmConsultaPremios.h"
#include "sale/screen/FrmPrincipal.h"
#include "fiscal/item/ImpostosItem.h"

#include <QLineEdit>
#include <QTabWidget>

#include <utility>
#include <vector>

namespace {

const QString PREMIO_NAO_LANCADO =
    QStringLiteral("O prêmio não pôde ser lançado na venda e ficará para outra oportunidade.");

// Index 1 is the NF-e tab, added second when the window is built. Without a tab widget the sale
// tab is assumed.
bool abaNFeAtiva(const TPrincipal& p) { return p.pgcNFC && p.pgcNFC->currentIndex() == 1; }

// A prize without a kind gives an empty text, which matches neither "%" nor "R$".
QString tipoDoPremio(const TPremio& premio) { return premio.tipo() ? premio.tipo()->dsTipo() : QString(); }

// The first line flagged as a prize, or null. The pointer belongs to the sale's list and must not
// outlive the line.
const TItemNF* linhaDoPremio(const TPrincipal& p) {
    if (!p.listaDeItensNF) return nullptr;
    for (const TItemNF* item : *p.listaDeItensNF)
        if (item->_itemFidelidade) return item;
    return nullptr;
}

QString emReais(Currency valor) { return decimal::formatarMoeda(valor); }

} // namespace

void TFidelidade::fidelidadeCliente() {
    TPrincipal& p = principal_;
    // clienteSelecionado doubles as the mark that the step was done: it stays set for an enrolled
    // customer even when no prize is taken or the prize is dropped, so the step does not repeat.
    if (!p.dest || p.clienteSelecionado) return;
    const TContextoItem& documento = p.contextoItem();
    if (!documento.isNotaDeVenda()) return;

    p.clienteSelecionado = TNEGCliente::getCliente(p.dest->_CODIGO.trimmed().toInt(), false);
    if (!p.clienteSelecionado) return;
    p.clienteSelecionado->setTioPremioFidelizacao(documento.aNotaIsServico() ? 1 : 2);
    if (!TNEGCliente::isClienteFidelizado(p.clienteSelecionado.get())) {
        // Asked again at the next confirmation of a recipient.
        p.clienteSelecionado.reset();
        return;
    }

    ContextoPremios contexto;
    // The day comes from the shift's server date, not from the till's clock.
    contexto.dia = p.PegaDatabanco().date();
    contexto.perfil = p.perfil;
    contexto.confirmarUso = p.perfil.confirmarPremioFidelidade;
    p.premioFidelidade = TBuscaObjeto::BuscaPremios(*p.clienteSelecionado, contexto);
    if (!p.premioFidelidade) return;

    // The product is tested before the kind, so a "%" prize tied to a product enters as a line and
    // leaves the document discount alone.
    if (p.premioFidelidade->produto())
        lancarProdutoPremiado();
    else if (tipoDoPremio(*p.premioFidelidade) == QLatin1String("%") && abaNFeAtiva(p))
        aplicarPercentualNaNFe();
    // Any other prize is applied by F2.

    // The prize kept beside the sale's copy on disk, so that a restore after
    // a stop takes it again (the recipient's line was written before it).
    if (p.premioFidelidade) {
        // A failed copy only warns: the prize is already on the sale and stays there.
        try {
            p.preencherEspelhoNFDestinatario();
        } catch (const std::exception& e) {
            ui::aviso(QStringLiteral("A cópia da venda em disco não guardou o prêmio de fidelidade. Motivo: ") +
                      mensagemDe(e));
        }
    }
}

// The prize's product as a line of the sale. When the line is refused (the
// item road told why) the prize is dropped, so no points are used for a
// prize that is not on the sale.
void TFidelidade::lancarProdutoPremiado() {
    TPrincipal& p = principal_;
    const QString codigo = QString::number(p.premioFidelidade->produto()->cdProduto());
    // On the sale tab the step runs while the item that opened the
    // identification waits in the line's fields (code, quantity, price):
    // the prize is one unit at its price, and the waiting item keeps what
    // was typed for it.
    struct Campo {
        QLineEdit* campo;
        QString texto;
    };
    // Stays empty on the NF-e tab, where the restoring loop below then does nothing.
    std::vector<Campo> aguardando;
    if (!abaNFeAtiva(p))
        for (auto [campo, inicial] : {std::pair{p.edtCodigoC, QString()}, std::pair{p.edtQtdC, QStringLiteral("1")},
                                      std::pair{p.edtPrecoC, QStringLiteral("0,00")}})
            if (campo) {
                aguardando.push_back({campo, campo->text()});
                campo->setText(inicial);
            }
    bool lancado = p.adicionarItemPeloCodigo(codigo, QStringLiteral("00,01,04,09,"), false);
    for (const Campo& c : aguardando) c.campo->setText(c.texto);
    if (lancado && abaNFeAtiva(p)) {
        // On the NF-e tab the code only filled the line's fields.
        try {
            // Thrown inside the try so that a missing product ends like any other failure: price
            // cleared, focus on the code, prize dropped.
            const TLinhaProduto* produto = p.ADOSPQryProduto().produto();
            if (!produto) throw Excecao(QStringLiteral("Nenhum produto selecionado."));
            lancado = p.adicionarItemNFe(QString::number(produto->cdProduto), p.EdtUnd->text(), p.EdtQtd->text(),
                                         p.EdtPreco->text(), false);
        } catch (const std::exception& e) {
            p.EdtPreco->setText(QStringLiteral("0,000"));
            p.EdtCodigo->setFocus();
            ui::erro(mensagemDe(e));
            lancado = false;
        }
    }
    if (lancado) return;
    p.premioFidelidade.reset();
    ui::informacao(PREMIO_NAO_LANCADO);
}

void TFidelidade::aplicarPercentualNaNFe() {
    TPrincipal& p = principal_;
    bool numero = false;
    double digitado = textoParaFloat(p.EdtDesconto->text(), &numero);
    if (!numero) digitado = 0;
    const Currency percentual = p.premioFidelidade->vlValor();
    // The prize must be strictly larger: with 5 typed, a prize of 5 is dropped and one of 7,5
    // replaces it. A text that is no number counts as 0.
    if (!(percentual > Currency::deDouble(digitado))) {
        p.premioFidelidade.reset();
        ui::mostrar({QStringLiteral("A premiação ficará para outra oportunidade."),
                     QStringLiteral("Desconto do premio menor que o desconto do lançamento."), ui::Icone::Informacao,
                     ui::Botoes::Ok, ui::Resposta::Ok});
        return;
    }
    p.EdtDesconto->setText(floatParaTexto(percentual.paraDouble()));
    // Locked so that the operator cannot type over the prize's percentage.
    p.EdtDesconto->setEnabled(false);
    // Stored before the items are priced again and the totals rebuilt. With no items yet, only the
    // field and this value carry the percentage.
    if (p.totaisNF) p.totaisNF->_pDesconto = textoParaFloat(p.EdtDesconto->text());
    if (p.listaDeItensNF && !p.listaDeItensNF->isEmpty()) {
        TImpostosItem impostos(p.contextoItem());
        impostos.recalcularPrecoUnitarioItens();
        impostos.recalcularDifal();
        p.calcularTotaisNF(percentual.paraDouble());
    }
    p.colocarFocoNoCodigoNFE(false);
}

QString TFidelidade::getValorProdutoFidelizado() const {
    const TPrincipal& p = principal_;
    const TPremio* premio = p.premioFidelidade.get();
    if (!premio || !premio->produto() || tipoDoPremio(*premio) != QLatin1String("R$")) return QString();
    const TItemNF* linha = linhaDoPremio(p);
    return linha ? emReais(linha->_precoTotal) : QString();
}

// A standard exception on the way gives an empty text, so a loyalty failure does not reach the
// caller.
QString TFidelidade::mensagemProgFidelizacao() const {
    const TPrincipal& p = principal_;
    try {
        const TPremio* premio = p.premioFidelidade.get();
        if (!premio) {
            // Without a prize, an enrolled customer still gets the points balance.
            if (!p.clienteSelecionado || !TNEGCliente::isClienteFidelizado(p.clienteSelecionado.get())) return {};
            return QStringLiteral("Pontos acumulados: ") +
                   QString::number(TNEGCliente::GetTotalPontosClienteFidelidade(p.clienteSelecionado.get()));
        }
        const QString bonificacao = QStringLiteral("Bonificação da fidelização de R$ ");
        // A prize without a product reports the whole document discount, or zero when there are no
        // totals.
        if (!premio->produto())
            return bonificacao + emReais(p.totaisNF ? p.totaisNF->_vDesconto : Currency());
        if (tipoDoPremio(*premio) == QLatin1String("R$")) return bonificacao + getValorProdutoFidelizado();
        const TItemNF* linha = linhaDoPremio(p);
        if (!linha) return {};
        try {
            db::Query q(DModulo->Conexao);
            q.setSQL(QStringLiteral("Select vlPreco From Produto {NOLOCK} Where cdProduto = :codigo"));
            bool numero = false;
            // A code that is no number throws only to reach the inner catch, which names the item
            // by its number instead; this message is not shown.
            const int codigo = linha->_codigo.trimmed().toInt(&numero);
            if (!numero) throw Excecao(QStringLiteral("Código de produto inválido: ") + linha->_codigo);
            q.param(QStringLiteral("codigo"), codigo);
            q.open();
            const Currency preco = q.campo(QStringLiteral("vlPreco")).asCurrency();
            // The gain is the registered price less what the line charges: 50,00 against 40,00
            // gives 10,00.
            return QStringLiteral("Bonificação da fidelização nos itens codigo ") + linha->_codigo +
                   QStringLiteral(" de R$ ") + emReais(preco - linha->_PrecoRealTotal);
        } catch (const std::exception&) {
            return QStringLiteral("Ganhou um desconto no item: ") + QString::number(linha->_numeroItem);
        }
    } catch (const std::exception&) {
        return {};
    }
}

// --- the sale screen's entries --------------------------------------------------------

void TPrincipal::fidelidadeCliente() { TFidelidade(*this).fidelidadeCliente(); }

// The helper holds just a reference to the window, so one built for each call loses no state.
QString TPrincipal::getValorProdutoFidelizado() { return TFidelidade(*this).getValorProdutoFidelizado(); }

QString TPrincipal::mensagemProgFidelizacao() { return TFidelidade(*this).mensagemProgFidelizacao(); }
