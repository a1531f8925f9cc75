/*
 * Connects the payment and customer code to the live sale screen without either holding a pointer
 * to it. Two door objects answer questions and carry out requests by looking up `Principal` on
 * each call; the payment door also owns three contexts that do the same for the payment form, its
 * discount dialogs and the withdrawal form. State therefore stays in the screen, and what one door
 * changes there, such as the recipient or the pre-sale list, is what the other reads next.
 * `abrirPortasDaTela` installs the sources that hand out the doors and `fecharPortasDaTela` puts
 * the earlier ones back, so each opening needs one closing.
 */
#include "sale/screen/FrmPrincipalPortas.h"

#include "core/DOMTipoPremio.h"
#include "core/DataModulo.h"
#include "core/FrmVerificarPermissao.h"
#include "core/FuncoesConsulta.h"
#include "core/Permissoes.h"
#include "customers/TelaVendaClientes.h"
#include "fiscal/item/ImpostosItem.h"
#include "fiscal/TotaisNF.h"
#include "payment/FrmPagamento.h"
#include "payment/FrmPagamentoDinheiro.h"
#include "payment/FrmSangria.h"
#include "payment/TelaVendaPagamento.h"
#include "platform/db/Query.h"
#include "sale/screen/FrmPrincipal.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

// Every door answers from the screen `Principal` points at when it is asked,
// the same screen the units without a window read the shift of
// (core/TurnoAberto.h).

namespace {

// The single way from a door or context to the screen. `recusarSemTelaDeVenda` must not return,
// because the next statement dereferences `Principal`.
TPrincipal& telaAberta() {
    if (!Principal) recusarSemTelaDeVenda();
    return *Principal;
}

// An amount typed in an edit; 0 when it is not a number.
Currency lerValor(const QString& texto) { return TfrmPagamentoDinheiro::lerValor(texto).value_or(Currency()); }

// --- the payment screen, its discount dialogs and the withdrawal form ---------------------

// What the payment screen reads and asks of the sale screen.
class ContextoPagamentoPrincipal : public IContextoPagamento {
public:
    // Looked up again on each use and not cached, since the context outlives individual screens.
    TPrincipal& p() { return telaAberta(); }
    // Gives null both when the list does not exist and when it is empty, so callers need one test.
    // The pointer belongs to the list and is of use only while the list keeps that entry.
    const TPrevenda* primeiraPrevenda() {
        const auto& lista = p().listaDePrevendas;
        return lista && !lista->isEmpty() ? (*lista)[0] : nullptr;
    }

    db::Conexao* conexao() override { return DModulo ? &DModulo->Conexao : nullptr; }
    QString valorProdutoFidelizado() override { return p().getValorProdutoFidelizado(); }
    Currency descontoDocumento() override { return p().totaisNF ? p().totaisNF->_vDesconto : Currency(); }
    Currency descontoConvenioICMS() override { return TImpostosItem(p().contextoItem()).getValorDescontoConvenioICMS(); }
    Currency issRetido() override {
        // Retained ISS counts only when the document is not a `isNotaDeVenda` one and the box is
        // ticked; otherwise the answer is zero, whatever the edit holds.
        if (p().contextoItem().isNotaDeVenda() || !p().chkIssRetido || !p().chkIssRetido->isChecked()) return {};
        return p().EdtValorISSQN ? lerValor(p().EdtValorISSQN->text()) : Currency();
    }
    bool permitirFormaPagamentoPrevenda(int tipo) override {
        TContextoPagamentoPrevenda c;
        c.primeiraPrevenda = primeiraPrevenda();
        c.selecaoComandaExiste = p().vendaComCamanda;
        c.outrasFormasDaPrevenda = p().perfil.outrasFormasDaPrevenda;
        // Borrowed from the screen's shift, not copied; `c` lives only for this call.
        c.permissoes = &p().turno.permissoes;
        c.nomeUsuarioLogado = p().nomeUsuarioLogado;
        c.pai = frmPagamento;
        // The `::` is required: the member of the same name hides the free function, so an
        // unqualified call would look only at the member, whose parameters do not match.
        return ::permitirFormaPagamentoPrevenda(tipo, c);
    }
    bool possuiPermissao(const QString& codigo, const QString& nivel) override {
        return ::possuiPermissao(p().turno.permissoes, codigo, nivel);
    }
    void liberarTransferencia() override { p().subirTelaSenhaParaLibercao(7); }
    // A restored note passes even when the recipient may not buy on credit or there is no
    // recipient.
    bool clientePodeComprarAPrazo() override { return (p().dest && p().dest->_comprarAPrazo) || p().notaRestaurada; }
    bool verificarFinanceiro(Currency valorPagoAvista) override { return p().verificarFinanceiro(valorPagoAvista); }
    // Zero stands for no recipient as well as for a code that is not a whole number.
    int codigoCliente() override { return p().dest ? p().dest->_CODIGO.trimmed().toInt() : 0; }
    bool confirmaCartaoSoHabilitando() override { return p().perfil.cartaoSoHabilita; }
    bool permiteDescontoSoDinheiro() override { return p().perfil.descontoSoEmDinheiro; }
    bool temPremioFidelidadeDeValor() override {
        const TPremio* premio = p().premioFidelidade.get();
        // A prize without a type counts as no prize of value, and the test keeps the next line
        // from dereferencing null.
        if (!premio || !premio->tipo()) return false;
        const QString tipo = premio->tipo()->dsTipo().trimmed();
        return tipo == QStringLiteral("%") || tipo == QStringLiteral("R$");
    }
    bool descontoSoNaPrevenda() override {
        // The tests run left to right and stop at the first failure, so the query is sent only
        // when the profile, the document and a pre-sale call for it, and `*conexao()` below is
        // reached only with a connection.
        if (!p().perfil.descontoClienteNaPrevenda || !p().contextoItem().isNotaDeVenda() || !primeiraPrevenda() ||
            !conexao())
            return false;
        // On these installations pessoa.dsEmail holds the customer's own discount percentage.
        db::Query q(*conexao());
        q.setSQL(QStringLiteral("Select dsEmail From pessoa {NOLOCK} Where cdpessoa = :COD_PESSOA"));
        q.param(QStringLiteral("COD_PESSOA"), codigoCliente());
        q.open();
        // Text that is not a number, such as an ordinary e-mail address, reads as 0 and gives
        // false, as does a customer with no row.
        return !q.eof() && lerValor(q.campo(QStringLiteral("dsEmail")).asString()) > Currency();
    }
    bool origemPedidoOuPrevenda() override {
        // Orders are looked at first: one order in the list settles the answer, whatever type the
        // first pre-sale has.
        if (p().listaDePedidos && !p().listaDePedidos->isEmpty()) return true;
        const TPrevenda* prevenda = primeiraPrevenda();
        if (!prevenda) return false;
        const QString tipo = prevenda->_tipo_prevenda.texto();
        // Only the first pre-sale decides. Types D and B do not count as an origin here; any other
        // text, even an empty one, does.
        return tipo != QStringLiteral("D") && tipo != QStringLiteral("B");
    }
    bool origemPermiteDescontoPercentual() override {
        // Either flag is enough for a percentage, while a discount in value needs
        // `descontoQualquerOrigem`. With only `descontoPercentualQualquerOrigem` set, the
        // percentage is allowed and the value is not.
        return p().perfil.descontoQualquerOrigem || p().perfil.descontoPercentualQualquerOrigem;
    }
    bool origemPermiteDescontoEmValor() override { return p().perfil.descontoQualquerOrigem; }
    Currency valorProdutosPodemTerDesconto() override {
        return p().getValorProdutosPodemTerDesconto();
    }
    Currency valorProdutosNaoPodemTerDesconto() override {
        return p().getValorProdutosNaoPodemTerDesconto();
    }
    void aplicarPercentualDesconto(Currency percentual, Currency acrescimo) override {
        p().aplicarPercentualDoPagamento(percentual, acrescimo);
    }
    // Touches only the lines marked `_temDesconto`, the same mark `prepararDescontoEmValor` uses
    // to pick lines. It does not itself call `calcularTotaisNF`.
    void voltarPrecos(double acrescimo) override {
        if (!p().listaDeItensNF) return;
        for (TItemNF* item : *p().listaDeItensNF)
            if (item->_temDesconto) voltarPrecosDoAcrescimo(*item, acrescimo);
    }
    // Changes the sale as well as reporting on it: a discount already on the note is removed
    // before the totals are returned, so the new one starts from undiscounted prices. The result
    // holds the total to discount from, the discount found by the recount, and the products total.
    TTotaisDescontoEmValor prepararDescontoEmValor() override {
        TPrincipal& tela = p();
        Currency desconto;
        if (tela.totaisNF && tela.totaisNF->_vDesconto > Currency()) {
            // The three discount fields are cleared together, then unit prices are recalculated,
            // then totals. The order matters: totals counted before the prices are restored would
            // still carry the old discount. `desconto` stays zero on this path.
            tela.totaisNF->_vDesconto = Currency();
            tela.totaisNF->_vDesconto2Casas = Currency();
            tela.totaisNF->_pDesconto = 0;
            TImpostosItem(tela.contextoItem()).recalcularPrecoUnitarioItens();
            tela.calcularTotaisNF(0);
        } else {
            // With no discount on the note, the recount may itself produce one; it is read only
            // afterwards, so that the caller gets the fresh figure.
            tela.calcularTotaisNF(0);
            if (tela.totaisNF) desconto = tela.totaisNF->_vDesconto;
        }
        if (!tela.totaisNF) return {Currency(), desconto, Currency()};
        // The ISS the customer retains on the lines that take the discount
        // is counted again on their new prices: it shrinks with them. Out
        // of the note's total here, the discount is spread over those lines
        // less their ISS, so that the note less its ISS as the repriced
        // lines carry it is the new total typed. The ISS of the other lines
        // (and totals typed by hand, which are not counted again) stays the
        // part of the note the payment leaves out.
        Currency issQueAcompanhaODesconto;
        if (issRetido() > Currency() && !tela.contextoItem().opcoes.CkbEditar && tela.listaDeItensNF) {
            for (const TItemNF* item : *tela.listaDeItensNF)
                if (!item->_isProduto && item->_temDesconto) issQueAcompanhaODesconto += item->_vISSQN;
            // Rounded once, after the sum. Two lines of 1.004 make 2.008 and so 2.01, where
            // rounding each line first would give 2.00.
            issQueAcompanhaODesconto = issQueAcompanhaODesconto.arredondada(2);
        }
        // With a note of 1000.00 and 50.00 of ISS on discountable service lines, the first figure
        // is 950.00. The products total is passed on without that subtraction.
        return {tela.totaisNF->_vTotalNF - issQueAcompanhaODesconto, desconto, tela.totaisNF->_vTotalProdutos};
    }
    Currency acessoriosDocumento() override {
        if (!p().totaisNF) return {};
        const TImpostosNF& t = *p().totaisNF;
        return t._vFrete + t._vSeg + t._vOutrasDespAcessoria;
    }
};

// The discount dialogs' context over the sale screen and the data module.
class ContextoDescontoPrincipal : public IContextoDesconto {
public:
    TPrincipal& p() { return telaAberta(); }
    double limiteDesconto() override { return retornarPorcentagemDesconto(DModulo->Conexao); }
    bool possuiPermissao(const QString& codigo) override {
        return ::possuiPermissao(p().turno.permissoes, codigo, QStringLiteral("V"));
    }
    bool liberarPorSupervisor(const QString& codigo, const QString& titulo, int& cdPessoa) override {
        // An exception while asking for the supervisor counts as a refusal, so the discount dialog
        // just sees false.
        try {
            return TfrmVerificarPermissao::liberar(frmPagamento, codigo, QStringLiteral("V"), titulo,
                                                   p().nomeUsuarioLogado, cdPessoa);
        } catch (const std::exception&) {
            return false;
        }
    }
    int codigoOperador() override { return p().turno.codigoOperador.trimmed().toInt(); }
    void registrarEvento(const QString& evento, int cdUsuario) override {
        // The logged amount is the discount on the note at the moment of the call, so an event
        // registered before the discount is applied records the earlier value.
        const Currency desconto = p().totaisNF ? p().totaisNF->_vDesconto : Currency();
        p().SalvarLogEventoAgora(evento, QString(), QString(), desconto, cdUsuario, QStringLiteral("18"), false,
                                 false);
    }
};

// The withdrawal form's context over the sale screen.
class ContextoSangriaPrincipal : public IContextoSangria {
public:
    TPrincipal& p() { return telaAberta(); }
    bool possuiPermissao(const QString& codigo, const QString& nivel) override {
        return ::possuiPermissao(p().turno.permissoes, codigo, nivel);
    }
    bool liberarPorSupervisor(const QString& codigo, const QString& titulo, int& cdfuncionario) override {
        // Opened without a parent form, and exceptions pass to the caller, unlike the discount
        // context, which turns them into a refusal.
        return TfrmVerificarPermissao::liberar(nullptr, codigo, QStringLiteral("V"), titulo, p().nomeUsuarioLogado,
                                               cdfuncionario);
    }
    QString codigoOperador() override { return p().turno.codigoOperador; }
    QString salvarSupSangAberturaCaixa(int tipo, Currency valor, const QString& codigoQuemAutorizou,
                                       const QString& justificativa, int tipoSangria) override {
        return p().salvarSupSangAberturaCaixa(tipo, valor, codigoQuemAutorizou, justificativa, tipoSangria);
    }
};

// --- the door of payment/ -------------------------------------------------------------------

class PortaPagamento : public ITelaVendaPagamento {
public:
    const TConfiguracoesPrincipal& configuracoesDoTurno() const override { return telaAberta().configuracoesDoTurno(); }
    const TTurno& turnoDoCaixa() const override { return telaAberta().turnoDoCaixa(); }
    const PerfilInstalacao& perfilDoTurno() const override { return telaAberta().perfilDoTurno(); }

    // The contexts are members of the door and hold no screen, so these references stay good when
    // one sale screen gives way to another.
    IContextoPagamento& contextoPagamento() override { return pagamento_; }
    IContextoDesconto& contextoDesconto() override { return desconto_; }
    IContextoSangria& contextoSangria() override { return sangria_; }

    // A document counts as under way as soon as the screen has a totals object, even if its
    // amounts are zero.
    bool documentoEmCurso() const override { return telaAberta().totaisNF != nullptr; }
    QString numeroDaNota() const override { return telaAberta().numeroDaNota; }
    // May be null; the screen keeps ownership.
    TPdvPosPrinter* impressoraDeRecibos() override { return telaAberta().PdvPosPrinter.get(); }
    // Hands out the screen's own array, so what the caller writes is written to the sale. The
    // reference must not be kept beyond the life of that screen.
    std::array<TCreditoReferenciado, MAXIMO_CREDITOS_REFERENCIADOS>& creditosReferenciados() override {
        return telaAberta().creditosReferenciados;
    }

private:
    ContextoPagamentoPrincipal pagamento_;
    ContextoDescontoPrincipal desconto_;
    ContextoSangriaPrincipal sangria_;
};

// --- the door of customers/ -----------------------------------------------------------------

class PortaClientes : public ITelaVendaClientes {
public:
    const TConfiguracoesPrincipal& configuracoesDoTurno() const override { return telaAberta().configuracoesDoTurno(); }
    const TTurno& turnoDoCaixa() const override { return telaAberta().turnoDoCaixa(); }
    const PerfilInstalacao& perfilDoTurno() const override { return telaAberta().perfilDoTurno(); }

    TRegistroDeEventos& registroDeEventos() override { return telaAberta().registroDeEventos; }
    QDateTime dataDoNegocio() const override { return telaAberta().PegaDatabanco(); }
    QString textoBarraDeStatus() const override {
        const TPrincipal& p = telaAberta();
        // Only the first panel is read, and the count is checked before it is indexed.
        if (p.statStbPrincipal && p.statStbPrincipal->quantidadeDePaineis() > 0) return p.statStbPrincipal->texto(0);
        return QString();
    }
    TImpressaoComprovantes& impressaoComprovantes() override { return telaAberta().impressaoComprovantes(); }

    bool vendaEmEcf() const override { return telaAberta().isECF; }
    int indicadorDePresenca() const override { return telaAberta().indPres; }
    bool vendaComComanda() const override { return telaAberta().vendaComCamanda; }
    QString prevendaDigitada() const override {
        const TPrincipal& p = telaAberta();
        return p.edtPrevendaC ? p.edtPrevendaC->text().trimmed() : QString();
    }
    bool temPrevendas() const override {
        const TPrincipal& p = telaAberta();
        return p.listaDePrevendas && !p.listaDePrevendas->isEmpty();
    }
    bool temPedidos() const override {
        const TPrincipal& p = telaAberta();
        return p.listaDePedidos && !p.listaDePedidos->isEmpty();
    }
    bool abaDeVendaNaTela() const override {
        const TPrincipal& p = telaAberta();
        // Index 0 is taken as the sale tab, so reordering the tabs of `pgcNFC` would change this
        // answer.
        return p.pgcNFC && p.pgcNFC->currentIndex() == 0;
    }
    bool temDestinatario() const override { return telaAberta().dest != nullptr; }

    // From here `temDestinatario` is false and the payment context reports customer code 0.
    void descartarDestinatario() override { telaAberta().dest.reset(); }
    void venderNfcePresencial() override {
        TPrincipal& p = telaAberta();
        // Both fields are set together: the presence indicator becomes 1 and the sale is marked as
        // NFC.
        p.indPres = 1;
        p.isNFC = true;
    }
    void lerVencimentoDoCliente(int codigoCliente) override { telaAberta().PegaVencimento(codigoCliente); }
    void definirPrecoDeVarejo(bool varejo) override { telaAberta().precoDeVarejo = varejo; }
    void definirVendedorDoDestinatario(const QString& codigoVendedor) override {
        // Needs a recipient, since `dest` is dereferenced directly: call it after
        // `criarDestinatario` or once `temDestinatario` is true.
        telaAberta().dest->_codigoVendedor = codigoVendedor;
    }
    void criarDestinatario(int codigoCliente, const QString& cpfCnpj, const QString& nome,
                           const QString& codigoVendedor, const QString& observacao) override {
        TPrincipal& p = telaAberta();
        // The recipient is stored first because the fill below takes no arguments and has only the
        // screen's state to work from. Any previous recipient is replaced.
        p.dest = p.getDestinatario(codigoCliente, cpfCnpj, nome, codigoVendedor, observacao);
        p.preencherEspelhoNFDestinatario();
    }
    void aplicarFidelidadeDoCliente() override { telaAberta().fidelidadeCliente(); }
    void desbloquearPrevenda(int numero) override { telaAberta().liberarMarcaPropria(numero); }
    void cancelarVendaComanda(int numero) override { telaAberta().CancelaVendaCartaoComanda(numero); }
    void esquecerPrevendas() override {
        TPrincipal& p = telaAberta();
        // The list is emptied but kept, after which `temPrevendas` is false and `primeiraPrevenda`
        // gives null.
        if (p.listaDePrevendas) p.listaDePrevendas->Clear();
    }
    void esquecerPedidos() override {
        TPrincipal& p = telaAberta();
        if (p.listaDePedidos) p.listaDePedidos->Clear();
    }
    void limparCamposDoItem() override {
        TPrincipal& p = telaAberta();
        if (p.edtPrevendaC) p.edtPrevendaC->clear();
        if (p.edtCodigoC) p.edtCodigoC->clear();
        // Price and quantity go back to starting values instead of blank, with the comma as
        // decimal separator in the price. Edits that do not exist are skipped.
        if (p.edtPrecoC) p.edtPrecoC->setText(QStringLiteral("0,00"));
        if (p.edtQtdC) p.edtQtdC->setText(QStringLiteral("1"));
    }
};

// The doors while a screen is pointed at.
ITelaVendaPagamento* origemPagamento() {
    // Built on the first call and kept until the program ends. Without a screen the caller gets
    // null and can test for it, instead of a door whose every answer would be a refusal.
    static PortaPagamento porta;
    return Principal ? &porta : nullptr;
}
ITelaVendaClientes* origemClientes() {
    static PortaClientes porta;
    return Principal ? &porta : nullptr;
}

// The screens alive and the sources the first one found installed.
int telasVivas = 0;
// Written by the opening that takes the count from 0 to 1 and read by the closing that takes it
// back to 0.
OrigemTelaVendaPagamento pagamentoAntes = nullptr;
OrigemTelaVendaClientes clientesAntes = nullptr;

} // namespace

// Only the first living screen installs the sources. With two screens the count goes 1, 2, and the
// second opening changes nothing; had it installed again, our own source would be saved as the
// earlier one and never be removed.
void abrirPortasDaTela() {
    if (telasVivas++ > 0) return;
    pagamentoAntes = definirOrigemTelaVendaPagamento(origemPagamento);
    clientesAntes = definirOrigemTelaVendaClientes(origemClientes);
}

void fecharPortasDaTela() {
    // The zero test comes first, so a closing without an opening neither restores anything nor
    // makes the count negative. With two screens alive, the first closing leaves 1 and returns;
    // the second reaches 0 and restores.
    if (telasVivas == 0 || --telasVivas > 0) return;
    // A source installed over ours since stays.
    if (const OrigemTelaVendaPagamento atual = definirOrigemTelaVendaPagamento(pagamentoAntes);
        atual != origemPagamento)
        definirOrigemTelaVendaPagamento(atual);
    // Installing returns the source that was in place, which is how the current one is learned:
    // the earlier source goes in first, and if what came out was not ours, it is put back.
    if (const OrigemTelaVendaClientes atual = definirOrigemTelaVendaClientes(clientesAntes); atual != origemClientes)
        definirOrigemTelaVendaClientes(atual);
}
