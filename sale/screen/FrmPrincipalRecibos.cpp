// The receipts of the sale screen: the order receipt of a stored sale with
// its exchange vouchers, panel ticket, order report and payment receipt, and
// the cancellation receipt of the screen reset.

#include "core/DataModulo.h"
#include "core/Funcoes.h"
#include "core/FuncoesConsulta.h"
#include "payment/ClassesPagamento.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "printing/ComprovanteCaixa.h"
#include "printing/ComprovanteCancelamento.h"
#include "printing/ComprovantePagamento.h"
#include "printing/ComprovanteSenhaPainel.h"
#include "printing/ComprovanteTroca.h"
#include "printing/ComprovanteVenda.h"
#include "printing/RelPedidos.h"
#include "printing/ReimpressaoPedido.h"
#include "devices/ImpressaoComprovantes.h"
#include "devices/uFuncoesECF.h"
#include "sale/screen/FrmPrincipal.h"
#include "sale/screen/FrmPrincipalInterno.h"
#include "sale/store/GravacaoVenda.h"
#include "sale/store/VendaGravadaNoLogin.h"
#include "sale/screen/PosGravacaoVenda.h"
#include "platform/money/TextoDecimal.h"

#include <QGuiApplication>

#include <functional>
#include <optional>
#include <QTabWidget>
#include <QTextEdit>

namespace {

QString v00(Currency valor) { return decimal::formatarMoeda(valor); }

// The sale is stored: whatever fails now is a receipt not printed.
void avisarFalhaDeImpressao(const QString& numeroDaNota, const QString& qual, const std::exception& e) {
    ui::mostrar({QStringLiteral("O lançamento ") + numeroDaNota + QStringLiteral(" foi gravado, mas ") + qual +
                     QStringLiteral(" não foi impresso.\rMotivo: ") + mensagemDe(e),
                 QStringLiteral("Atenção"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok});
}

// Set when the printing of the sale just stored found the printer silent:
// the drawer's pulse at the reset would only wait for it again.
bool impressoraCaladaNaVenda = false;

// A printer that did not answer in time or could not be reached: told once
// for the whole printing of the sale, which is stored and can be printed
// again from "Outras opções".
bool impressoraCalada(TPdvPosPrinter* impressora) {
    return impressora && (impressora->Device().prazoEsgotado() || impressora->Device().falhouAoAtivar());
}

void avisarImpressoraCalada(const QString& numeroDaNota, const std::exception& e) {
    ui::mostrar({QStringLiteral("O lançamento ") + numeroDaNota + QStringLiteral(" foi gravado, mas não foi impresso: ") +
                     mensagemDe(e) +
                     QStringLiteral("\rReimprima-o em Outras opções (F9), \"Reimprimir Pedido...\", quando a "
                                    "impressora voltar."),
                 QStringLiteral("Atenção"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok});
}

class ImpressaoPedidoDaTela : public IImpressaoPedidoVenda {
public:
    void imprimirPedido(TPrincipal& principal) override { principal.imprimirPedido(); }
};

ImpressaoPedidoDaTela impressaoPedidoDaTela;

// What the order report takes from the sale on screen.
TDadosRelatorioPedido dadosRelatorioPedido(TPrincipal& t, TImpressaoComprovantes& imp,
                                           const TVariantesComprovanteVenda& variantes) {
    TDadosRelatorioPedido d;
    d.numeroDaNota = t.numeroDaNota;
    if (t.dest) {
        d.codigoCliente = t.dest->_CODIGO;
        d.nomeCliente = t.dest->_xNome;
        d.codigoVendedor = t.dest->_codigoVendedor;
        d.nomeVendedor = retornarNomePessoa(DModulo->Conexao, t.dest->_codigoVendedor);
    }
    d.nomeOperador = imp.nomeOperador();
    d.hora = imp.agora().time();
    const TPrevenda* prevenda =
        t.listaDePrevendas && t.listaDePrevendas->Count() > 0 ? (*t.listaDePrevendas)[0] : nullptr;
    if (prevenda) d.placa = retornarPlacaSerieObjeto(DModulo->Conexao, prevenda->_numero.trimmed().toInt());
    if (const TPagamentoComposto* pg = pagamentoComposto.get()) {
        d.dinheiro = pg->dinheiro ? pg->dinheiro->valor : Currency();
        d.credito = pg->credito ? pg->credito->valor : Currency();
        d.cheque = pg->cheque ? pg->cheque->valor : Currency();
        d.cartao = pg->cartao ? pg->cartao->valor : Currency();
        d.transferencia = pg->transferencia ? pg->transferencia->valor : Currency();
        d.troco = pg->getTrocoEmDinheiro();
        if (pg->crediario && pg->crediario->valor > Currency()) {
            d.tipoCobranca = pg->crediario->descricaoTipoCobranca;
            // The instalments as the store wrote them (their documents are
            // numbered over every instalment of the sale), read as the
            // reprint's report reads them.
            if (t.dest)
                for (const TParcelaReimpressao& p :
                     lerParcelasRelatorioPedido(DModulo->Conexao, t.numeroDaNota, t.dest->_CODIGO.trimmed().toInt(),
                                                d.statusLancamento))
                    d.parcelas << TParcelaRelatorioPedido{p.numero, p.vencimento.toString(QStringLiteral("dd/MM/yyyy")),
                                                          p.valor};
        }
    }
    d.observacao = t.mensagemProgFidelizacao();
    if (prevenda && variantes.observacaoDaPrevenda) d.observacao += QLatin1Char(' ') + prevenda->_observacao;
    if (t.dest && !t.dest->_observacao.isEmpty()) d.observacao += QLatin1Char(' ') + t.dest->_observacao;
    d.quantidadeItens = t.listaDeItensNF ? t.listaDeItensNF->Count() : 0;
    d.somaQuantidades = t.somarQuantidadeItens();
    return d;
}

}  // namespace

TImpressaoComprovantes& TPrincipal::impressaoComprovantes() {
    if (!impressaoComprovantes_)
        impressaoComprovantes_ = std::make_shared<TImpressaoComprovantes>(*this, turno, *PdvPosPrinter);
    return *impressaoComprovantes_;
}

void TPrincipal::instalarComprovantes() {
    if (!comprovanteCaixa_) comprovanteCaixa_ = std::make_shared<TComprovanteCaixa>(impressaoComprovantes(), Editor);
    definirImpressaoCaixa(comprovanteCaixa_.get());
    definirImpressaoPedidoVenda(&impressaoPedidoDaTela);
}

QString TPrincipal::montarCabecalhoComprovante() { return impressaoComprovantes().montarCabecalhoComprovante(); }
QString TPrincipal::montarCabecalho40Colunas() { return impressaoComprovantes().montarCabecalho40Colunas(); }
bool TPrincipal::verificarStatusImpressoraDaruma() { return impressaoComprovantes().verificarStatusImpressoraDaruma(); }

QString TPrincipal::buscarServicoOrcamento(const QString& codigoItem) {
    // The comanda's mark is its program's, compared as marks are; the
    // invoiced mark is the one this sale's store has just written.
    db::Query q(DModulo->Conexao);
    q.setSQL(QStringLiteral("Select I.dsServico From IteOrcamento I {NOLOCK} "
                            "Inner Join Orcamento O {NOLOCK} On O.nrOrcamento = I.nrOrcamento "
                            "Where O.nrOrcamento = :NUMERO and UPPER(RTRIM(O.dsFlag)) = 'C' and O.dsImpresso = 'S' "
                            "and I.cdProduto = :PRODUTO Order By I.cdIteLcto"));
    q.param(QStringLiteral("NUMERO"), numeroDaNota.trimmed().toInt());
    q.param(QStringLiteral("PRODUTO"), codigoItem.trimmed().toInt());
    q.open();
    const QString servico = q.eof() ? QString() : q.campo(QStringLiteral("dsServico")).asString();
    q.close();
    return servico;
}

QString TPrincipal::somarQuantidadeItens() const {
    Currency soma;
    if (listaDeItensNF)
        for (const TItemNF* item : *listaDeItensNF) soma += Currency::deDouble(item->_quantidade);
    return v00(soma);
}

void TPrincipal::imprimirComprovante40Colunas() {
    imprimirComprovante40Colunas([this](const QString& qual, const std::exception& e) {
        avisarFalhaDeImpressao(numeroDaNota, qual, e);
    });
}

void TPrincipal::imprimirComprovante40Colunas(const std::function<void(const QString&, const std::exception&)>& falhou) {
    TImpressaoComprovantes& imp = impressaoComprovantes();
    TComprovanteVenda comprovante(imp);
    comprovante.variantes = variantesDoComprovanteVenda(perfil);
    // The sale is stored: a receipt that did not print is told as such.
    comprovante.aoFalhar = [falhou](const std::exception& e) { falhou(QStringLiteral("o comprovante do pedido"), e); };

    TVendaComprovante venda;
    venda.itens = listaDeItensNF.get();
    venda.totais = totaisNF.get();
    venda.dest = dest.get();
    venda.prevendas = listaDePrevendas.get();
    venda.pagamento = pagamentoComposto.get();
    venda.numeroDaNota = numeroDaNota;
    venda.sequenciaPainel = sequenciaPainel;
    venda.mensagemFidelidade = mensagemProgFidelizacao();
    venda.nomeOperador = imp.nomeOperador();
    if (dest) {
        venda.nomeVendedor = retornarNomePessoa(DModulo->Conexao, dest->_codigoVendedor);
        venda.observacaoCliente = lerObservacaoImpressa(DModulo->Conexao, dest->_CODIGO.trimmed().toInt());
    }
    venda.placa = retornarPlacaSerieObjeto(DModulo->Conexao, numeroDaNota.trimmed().toInt());
    venda.servicoDoItem = [this](const QString& codigo) { return buscarServicoOrcamento(codigo); };

    QStringList linhas;
    if (!comprovante.imprimir(venda, &linhas)) return;
    if (Editor) Editor->setPlainText(linhas.join(QLatin1Char('\n')));
    if (impressoraCalada(PdvPosPrinter.get())) return;

    // Exchange vouchers and panel ticket: a failure ends them and is told
    // as a receipt not printed; the closing road goes on.
    try {
        impressaoCupomTroca(imp, numeroDaNota, listaDeItensNF.get(), perfil.trocaSeteDias);
        if (!sequenciaPainel.isEmpty())
            imprimirSenhaPainel(imp, sequenciaPainel, diaDaVendaGravada(), pegaHoraBanco(), listaDeItensNF.get(),
                                observacaoNFCe);
    } catch (const std::exception& e) {
        falhou(QStringLiteral("o cupom de troca ou a senha do painel"), e);
    }
}

QString TPrincipal::diaDaVendaGravada() const {
    return gravacaoVenda && !gravacaoVenda->dataServidor.isEmpty() ? gravacaoVenda->dataServidor : turno.dataServidor;
}

void TPrincipal::imprimirPedido() {
    TImpressaoComprovantes& imp = impressaoComprovantes();
    const TVariantesComprovanteVenda variantes = variantesDoComprovanteVenda(perfil);
    TPagamentoComposto* pg = pagamentoComposto.get();
    // The printer's time limit on each operation of its port during the
    // sale's printing; the boxes shown between them do not count.
    std::optional<PrazoDaPorta> prazo;
    if (PdvPosPrinter) prazo.emplace(PdvPosPrinter->Device(), tempoLimiteImpressora * 1000);
    bool calada = false;
    impressoraCaladaNaVenda = false;
    const auto falhou = [&](const QString& qual, const std::exception& e) {
        if (impressoraCalada(PdvPosPrinter.get())) {
            if (!calada) avisarImpressoraCalada(numeroDaNota, e);
            calada = true;
            impressoraCaladaNaVenda = true;
            return;
        }
        avisarFalhaDeImpressao(numeroDaNota, qual, e);
    };

    if (variantes.confirmarTroco)
        ui::mostrar({QStringLiteral("Lançamento de n° ") + numeroDaNota + QStringLiteral(" ?\nTroco ------> ") +
                         v00(pg ? pg->getTrocoEmDinheiro() : Currency()),
                     QStringLiteral("Confirmação para impressão"), ui::Icone::Informacao, ui::Botoes::Ok,
                     ui::Resposta::Ok});

    if (!variantes.semComprovante40Colunas &&
        (imp.comandoImpressaoExiste() || modeloImpressora == QLatin1String("ELGINI9"))) {
        try {
            imprimirComprovante40Colunas(falhou);
        } catch (const std::exception& e) {
            falhou(QStringLiteral("o comprovante do pedido"), e);
        }
    }

    if (vImprimePedido == QLatin1String("S")) {
        try {
            comprovantesA4().imprimirRelatorioPedido(dadosRelatorioPedido(*this, imp, variantes));
        } catch (const std::exception& e) {
            // A failed report skips the payment receipt.
            falhou(QStringLiteral("o relatório do pedido"), e);
            return;
        }
    }

    if (!pg || !pg->imprimirRecibo) return;
    TDadosRecibo d;
    d.codigoCliente = dest ? dest->_CODIGO : QString();
    d.numeroRecibo = pg->dinheiro ? pg->dinheiro->numeroRecibo : QString();
    d.dataEmissao = diaDaVendaGravada();
    d.dinheiro = pg->dinheiro ? pg->dinheiro->valor : Currency();
    d.cheque = pg->cheque ? pg->cheque->valor : Currency();
    d.transferencia = pg->transferencia ? pg->transferencia->valor : Currency();
    d.credito = pg->credito ? pg->credito->valor : Currency();
    d.cartao = pg->cartao ? pg->cartao->valor : Currency();
    d.numeroLancamento = numeroDaNota;
    d.statusLancamento = QStringLiteral("F");
    if (d.dinheiro + d.cheque + d.transferencia + d.credito + d.cartao <= Currency()) return;
    try {
        impressaoRecibo(imp, DModulo->Conexao, d);
    } catch (const std::exception& e) {
        falhou(QStringLiteral("o recibo"), e);
    }
}

void TPrincipal::imprimirCancelamentoTela() {
    if (!listaDeItensNF || listaDeItensNF->Count() == 0) return;
    TImpressaoComprovantes& imp = impressaoComprovantes();
    // Within the printer's time limit, as the sale's printing; the reset
    // goes on whatever fails, and the failure is told once.
    std::optional<PrazoDaPorta> prazo;
    if (PdvPosPrinter) prazo.emplace(PdvPosPrinter->Device(), tempoLimiteImpressora * 1000);
    bool aberta = false;
    try {
        imp.abrirPorta(imp.requisitoCSC());
        aberta = true;
        // A printer out of reach: told by its port and reason, not once more
        // by the drawer and again by the receipt.
        if (PdvPosPrinter && PdvPosPrinter->Device().falhouAoAtivar())
            throw Excecao(PdvPosPrinter->Device().falhaAoAtivar());
        impressaoCancelamento(imp, listaDeItensNF.get(), totaisNF ? totaisNF->_vTotalProdutos : Currency());
    } catch (const std::exception&) {
        principal_interno::avisarFalhaNaTela(QStringLiteral("O comprovante da venda cancelada não foi impresso."));
    }
    if (!aberta) return;
    try {
        imp.fecharPorta();
    } catch (const std::exception&) {
    }
}

void TPrincipal::abrirGavetaVendaPaga() {
    // The same rule that put the drawer in the sale's mark before its commit.
    if (!gavetaDaVendaPaga(pgcNFC->currentWidget() == tsNFC, pagamentoComposto ? pagamentoComposto->valor : Currency(),
                           vGaveta, modeloImpressora))
        return;
    if (impressoraCaladaNaVenda) {
        impressoraCaladaNaVenda = false;
        return;
    }
    TImpressaoComprovantes& imp = impressaoComprovantes();
    // The drawer's pulse goes through the printer: within its time limit.
    std::optional<PrazoDaPorta> prazo;
    if (PdvPosPrinter) prazo.emplace(PdvPosPrinter->Device(), tempoLimiteImpressora * 1000);
    try {
        pulsarGaveta(imp);
    } catch (const std::exception&) {
        // The reset goes on; the port was closed all the same.
        principal_interno::avisarFalhaNaTela(QStringLiteral("A gaveta não foi aberta."));
    }
}

void TPrincipal::abrirGavetaDinheiro() {
    TImpressaoComprovantes& imp = impressaoComprovantes();
    try {
        imp.abrirPorta(true);
        imp.abrirGaveta();
        imp.fecharPorta();
    } catch (const std::exception& e) {
        try {
            imp.fecharPorta();
        } catch (const std::exception&) {
        }
        ui::mostrar({mensagemDe(e), QGuiApplication::applicationDisplayName(), ui::Icone::Erro, ui::Botoes::Ok,
                     ui::Resposta::Ok});
    }
}
