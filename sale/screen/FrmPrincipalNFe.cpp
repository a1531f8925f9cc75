// The item line of the NF-e tab: the gate that adds the line prepared in its
// fields (adicionarItemNFe), the events of its quantity and price fields, the
// CFOP decisions on the screen's sale, and the record of a loaded pre-sale
// with the question of CFOP 5106/6106.

#include "sale/screen/FrmPrincipalInterno.h"

#include "sale/nfe/FrmDestinatario.h"

#include "core/DataModulo.h"
#include "core/Funcoes.h"
#include "core/TeclaEnter.h"
#include "fiscal/item/FuncoesFiscais.h"
#include "platform/Excecao.h"
#include "platform/ui/CampoData.h"
#include "platform/ui/Mensagem.h"
#include "fiscal/item/CfopItem.h"
#include "sale/items/ConsultaProduto.h"
#include "sale/items/NumeroDigitado.h"
#include "fiscal/EventosCamposNFe.h"
#include "sale/store/EspelhoVenda.h"
#include "fiscal/item/RegrasItem.h"
#include "platform/money/TextoDecimal.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QtDebug>

namespace {

const QChar ESC(27);

double numeroDoTexto(const QString& texto) {
    bool ok = false;
    const double v = textoParaFloat(texto, &ok);
    return ok ? v : 0;
}

} // namespace

// --- the events of the line's fields ------------------------------------------------------------

void TPrincipal::montarEventosAbaNFe() {
    if (eventosAbaNFe_) return;
    auto* eventos = new TEventosCamposNFe(this, QStringLiteral("Atenção"));
    eventosAbaNFe_ = eventos;
    eventos->ligar(EdtQtd, {{}, [this] { EdtQtdExit(); }, [this](QChar& k) { EdtQtdKeyPress(k); }});
    eventos->ligar(EdtPreco, {{}, [this] { EdtPrecoExit(); }, [this](QChar& k) { EdtPrecoKeyPress(k); }});
}

namespace {

// The line offered to the gate from a field that was left. Whatever fails on
// the way (no product looked up yet, the database) puts the field back to
// "0,000" and the code field in front; nothing is added.
void oferecerLinhaNFe(TPrincipal& p, QLineEdit* campo) {
    // A usage date typed that is no date keeps the line: the field says why.
    if (p.dtUsoMaterial->isVisible() && !p.dtUsoMaterial->vazio() &&
        !TCampoData::conferidas({{p.dtUsoMaterial, QStringLiteral("de uso do material")}}))
        return;
    try {
        const TLinhaProduto* produto = p.ADOSPQryProduto().produto();
        if (!produto) throw Excecao(QStringLiteral("Nenhum produto selecionado."));
        p.adicionarItemNFe(QString::number(produto->cdProduto), p.EdtUnd->text(), p.EdtQtd->text(),
                           p.EdtPreco->text(), false);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Item da NF-e não adicionado:" << mensagemDe(e);
        campo->setText(QStringLiteral("0,000"));
        p.EdtCodigo->setFocus();
    }
}

} // namespace

namespace {

// A quantity or a price left in its field that is no number (pasted: the key
// filter lets through digits and the comma only) is told with what was typed
// and stays in the field to be corrected; it is not turned into 0 nor offered
// as a line. True when the field may go on.
bool campoDaLinhaNFeLido(QLineEdit* campo, const QString& oQue) {
    const TDecimalDigitado lido = lerDecimalDigitado(campo->text(), oQue);
    if (lido.vazio || lido.numero) return true;
    {
        SemEnterComoTab sem;
        ui::aviso(lido.recusa, QStringLiteral("Atenção"));
    }
    // Back to the field once the Enter that left it has moved on, as a box
    // gives the focus back: the field it went to is not left (its exit would
    // offer the line with this text).
    QTimer::singleShot(0, campo, [campo] {
        if (!campo->isEnabled() || !campo->isVisible()) return;
        campo->setFocus(Qt::PopupFocusReason);
        campo->selectAll();
    });
    return false;
}

} // namespace

void TPrincipal::EdtPrecoExit() {
    if (!campoDaLinhaNFeLido(EdtPreco, QStringLiteral("um preço"))) return;
    // A return to suppliers keeps the price as the number typed, every
    // digit of it (not the double's fifteen).
    if (FrmDestinatario && FrmDestinatario->natureza() != 2)
        EdtPreco->setText(TRegrasItem(contextoItem()).retornarPrecoFormatado(EdtPreco->text()));
    else
        EdtPreco->setText(decimal::numeroDigitado(EdtPreco->text()).value_or(QStringLiteral("0")));
    oferecerLinhaNFe(*this, EdtPreco);
}

void TPrincipal::EdtQtdExit() {
    if (!campoDaLinhaNFeLido(EdtQtd, QStringLiteral("uma quantidade"))) return;
    EdtQtd->setText(TRegrasItem(contextoItem()).retornarQuantidadeFormatada(EdtQtd->text()));
    try {
        TContextoItem& ctx = contextoItem();
        // The quantity price rule reads the product of the line.
        ctx.produto = ADOSPQryProduto().produto();
        TRegrasItem(ctx).ajustarTabelaPrecoPorQuantidade(numeroDoTexto(EdtQtd->text()));
    } catch (const std::exception&) {
        principal_interno::avisarFalhaNaTela(QStringLiteral("A quantidade do item não pôde ser conferida."));
        EdtQtd->setText(QStringLiteral("0,000"));
        EdtCodigo->setFocus();
        return;
    }
    // Without a typed price the line goes as soon as its quantity is left.
    if (!EdtPreco->isEnabled()) oferecerLinhaNFe(*this, EdtQtd);
}

void TPrincipal::EdtPrecoKeyPress(QChar& Key) {
    if (Key == QLatin1Char('*') && perfil.calculoPrecoUnitarioNaNFe) abrirCalculoPrecoUnitario();
    if (Key == ESC) colocarFocoNoCodigoNFE(true);
    filtrarTeclaDecimal(Key);
}

void TPrincipal::EdtQtdKeyPress(QChar& Key) {
    if (Key == ESC) colocarFocoNoCodigoNFE(true);
    if (Key == QLatin1Char('x') || Key == QLatin1Char('X') || Key == QLatin1Char('+')) {
        Key = QChar();
        abrirTelaQuantidade();
        return;
    }
    filtrarTeclaDecimal(Key);
}

// --- the gate --------------------------------------------------------------------------------

bool TPrincipal::adicionarItemNFe(const QString& codigoProduto, const QString& unidade, const QString& quantidade,
                                  const QString& precoUnitario, bool itemFidelidade) {
    TContextoItem& ctx = contextoItem();
    TRegrasItem regras(ctx);
    if (!regras.verificarLancamentoOS()) return false;

    if (EdtCFOP->text().isEmpty()) {
        NaoProcessaMsg();
        ui::aviso(QStringLiteral("Selecione um CFOP válido para este item!"), QStringLiteral("Atenção"));
        if (!isNFC) colocarFocoNoCodigoNFE(true);
        ProcessaMsg();
        EdtCFOP->setFocus();
        return false;
    }

    // The product of the line, copied: a kit's components are looked up with
    // the same query. The chain is left on the look-up's row at the end.
    const TLinhaProduto* atual = ADOSPQryProduto().produto();
    if (!atual) throw Excecao(QStringLiteral("Nenhum produto selecionado."));
    const TLinhaProduto produto = *atual;
    struct VoltaAoProdutoDaConsulta {
        TPrincipal& p;
        TContextoItem& ctx;
        ~VoltaAoProdutoDaConsulta() { ctx.produto = p.ADOSPQryProduto().produto(); }
    } voltar{*this, ctx};
    ctx.produto = &produto;

    const double qtd = numeroDoTexto(quantidade);
    // The price as the line will hold it (its four places, on the typed
    // digits); not a number: 0, refused as such.
    const Currency preco = decimal::moedaDigitada(precoUnitario).value_or(Currency());
    if (!regras.validarQuantidadePrecoItem(codigoProduto, EdtDescricao->text(), QString(), qtd, preco)) return false;

    const int natureza = opcoesDocumento_.natureza;
    GanchosValidacaoCFOP ganchos;
    ganchos.desligarEnterComoTab = [] { NaoProcessaMsg(); };
    ganchos.ligarEnterComoTab = [] { ProcessaMsg(); };
    ganchos.focarCFOP = [this] {
        EdtCFOP->selectAll();
        EdtCFOP->setFocus();
    };
    QString mensagem;
    if (!validarCFOP(EdtCFOP->text(), natureza == 1 || natureza == 9, dest ? dest->_UF : QString(), mensagem,
                     DModulo->Conexao, true, ganchos))
        return false;

    bool kitRecusado = false;
    if (regras.tratarProdutoComposto(codigoProduto, quantidade, precoUnitario, false, itemFidelidade, QString(),
                                     &kitRecusado)) {
        // The kit went as its components (the line is done), or was refused
        // whole (the operator was told; the line stays for correction).
        if (kitRecusado) return false;
        limparCamposItemNFe();
        return true;
    }
    ctx.produto = &produto;

    const bool ok = setDadosItem(codigoProduto, EdtDescricao->text(), unidade, quantidade, precoUnitario,
                                 cbxCST->currentText(), produto.NCM, EdtCFOP->text(), QString(),
                                 QStringLiteral("0,00"), false, QString(), !produtoEstaEmPromocao(codigoProduto),
                                 Currency(), QString());
    if (ok) limparCamposItemNFe();
    return ok;
}

// --- CFOP decisions on the screen's sale -------------------------------------------------------

namespace {

// The product the CFOP rules read: the one of the entry in progress, else the
// look-up's current row (put back as it was afterwards).
class ProdutoParaCfop {
public:
    ProdutoParaCfop(TPrincipal& p, TContextoItem& ctx) : ctx_(ctx), anterior_(ctx.produto) {
        if (!ctx_.produto) ctx_.produto = p.ADOSPQryProduto().produto();
    }
    ~ProdutoParaCfop() { ctx_.produto = anterior_; }
    ProdutoParaCfop(const ProdutoParaCfop&) = delete;
    ProdutoParaCfop& operator=(const ProdutoParaCfop&) = delete;

private:
    TContextoItem& ctx_;
    const TLinhaProduto* anterior_;
};

} // namespace

void TPrincipal::definirCfopItem(const QString& cst, QString& cfop) {
    TContextoItem& ctx = contextoItem();
    ProdutoParaCfop produto(*this, ctx);
    TCfopItem(ctx).definirCfopItem(cst, cfop);
}

void TPrincipal::definirCfopDevolucaoCliente(const QString& cst, QString& cfop) {
    TContextoItem& ctx = contextoItem();
    TCfopItem(ctx).definirCfopDevolucaoCliente(cst, cfop);
}

void TPrincipal::solicitarCfopItem(const QString& codigo, const QString& descricao, const QString& cst,
                                   QString& cfop) {
    TContextoItem& ctx = contextoItem();
    ProdutoParaCfop produto(*this, ctx);
    TCfopItem(ctx).solicitarCfopItem(codigo, descricao, cst, cfop);
}

// --- a loaded pre-sale -------------------------------------------------------------------------

bool TPrincipal::registrarPrevendaCarregada(const QString& numeroPrevenda, int codigoCliente,
                                            const QString& codigoMesa, Currency taxaEntrega,
                                            const QString& tipoPrevenda, const QString& observacao,
                                            int formaDePagamento, Currency valor, int codigoVendedor) {
    if (TPrevenda::retornarPrevenda(numeroPrevenda, listaDePrevendas.get())) return false;

    auto prevenda = TPrevenda::Novo();
    // A number that is no integer stops here, before anything changes.
    prevenda->_numero = perfil.numeroPrevendaComoDigitado
                            ? numeroPrevenda
                            : formatarFloat(textoParaInteiro(numeroPrevenda), QStringLiteral("000000"));
    prevenda->_codigoCliente = codigoCliente;
    prevenda->_codigoVendedor = codigoVendedor;
    prevenda->_valor = valor - taxaEntrega;
    prevenda->_formaDePagamento = formaDePagamento;
    prevenda->_observacao = observacao;
    prevenda->_isOrcamento = lancamentoDeOS;
    prevenda->_tipo_prevenda = tipoPrevenda.left(1);
    prevenda->_txEntrega = taxaEntrega;
    prevenda->_cdMesa = codigoMesa;
    garantirLista(listaDePrevendas).Add(std::move(prevenda));

    // The load that calls this has already marked (or claimed) the
    // pre-sale: it is not marked a second time here.

    alterarCfopQuandise = false;
    if (perfil.perguntarCfop5106) {
        const bool intraestadual = dest && dest->_UF == vEstado;
        alterarCfopQuandise = ui::pergunta(intraestadual ? QStringLiteral("Deseja alterar o CFOP dos itens com CST de "
                                                                          "ICMS = 00 para 5106?")
                                                         : QStringLiteral("Deseja alterar o CFOP dos itens com CST de "
                                                                          "ICMS = 00 para 6106?"));
    }

    preencherEspelhoNFDestinatario();
    return true;
}
