// The sale screen's part in the customer's credit: the credit check of the
// payment screen's term tenders with its release form, and the settlement
// with customer credit that the store runs (payment/LiquidacaoCreditoCliente.h).

#include "core/DataModulo.h"
#include "core/TeclaEnter.h"
#include "payment/ClassesPagamento.h"
#include "payment/FrmLiberaVendas.h"
#include "payment/SituacaoFinanceira.h"
#include "platform/Excecao.h"
#include "platform/ui/Mensagem.h"
#include "payment/CaixaOperacoes.h"
#include "sale/screen/FrmPrincipal.h"
#include "payment/LiquidacaoCreditoCliente.h"

#include <memory>

namespace {

int codigoDoCliente(const TDestinatario2G* dest) {
    bool ok = false;
    const int n = dest ? dest->_CODIGO.trimmed().toInt(&ok) : 0;
    return ok ? n : 0;
}

// Told with the Enter-as-Tab hook off, as it was afterwards.
void naoVerificado(const std::exception& e) {
    const bool ligado = processaMsgAtivo();
    NaoProcessaMsg();
    ui::mostrar({QStringLiteral("Não foi possível verificar a situação financeira do cliente. Motivo: ") +
                     mensagemDe(e),
                 QStringLiteral("Atenção"), ui::Icone::Erro, ui::Botoes::Ok, ui::Resposta::Ok});
    if (ligado) ProcessaMsg();
}

} // namespace

bool TPrincipal::verificarFinanceiro(Currency valorPagoAvista) {
    const QString teste = vTeste_do_Financeiro.trimmed();
    const bool prevendas = listaDePrevendas && !listaDePrevendas->isEmpty();
    if (teste != u"0" && !(teste == u"1" && !prevendas)) return true;
    const Currency total = totaisNF ? totaisNF->_vTotalNF : Currency();
    return usuarioSemRestrincoesFinanceiras(total - valorPagoAvista);
}

bool TPrincipal::usuarioSemRestrincoesFinanceiras(Currency valorAFaturar) {
    TVerificacaoFinanceira v;
    v.semFinanceiro = lancamentoSemFinanceiro();
    v.valorAFaturar = valorAFaturar;
    v.prevendasCarregadas = listaDePrevendas && !listaDePrevendas->isEmpty();
    v.cdPessoa = codigoDoCliente(dest.get());
    v.diasBloqueio = vdtBloqueio;
    TSituacaoFinanceira situacao(DModulo->Conexao);
    limiteDeCreditoConferido.reset();
    try {
        // No date given: the check counts by the server's date at this
        // moment, not by the shift's (yesterday's past midnight).
        if (situacao.semRestricoes(v)) {
            if (situacao.limiteConferido()) {
                limiteDeCreditoConferido = v.valorAFaturar;
                limiteDeCreditoVisto = situacao.figuras().limite;
                saldoDevedorVisto = situacao.figuras().saldoDevedor();
            }
            return true;
        }
    } catch (const std::exception& e) {
        // Nothing is released without the figures: the tender stays closed.
        naoVerificado(e);
        return false;
    }
    bool liberada = false;
    try {
        TFrmLiberaVendas form(this, DModulo->Conexao, nomeUsuarioLogado, &registroDeEventos);
        form.mostrar((dest ? dest->_CODIGO.trimmed() + QStringLiteral(" | ") + dest->_xNome : QString()),
                     situacao.figuras(), v.valorAFaturar);
        form.exec();
        liberada = form.permissaoLiberada;
    } catch (const std::exception& e) {
        naoVerificado(e);
        return false;
    }
    return liberada;
}

std::shared_ptr<ILiquidacaoCredito> TPrincipal::novaLiquidacaoCredito() {
    TDadosLiquidacaoCredito d;
    d.cdPessoa = codigoDoCliente(dest.get());
    bool ok = false;
    const int vendedor = dest ? dest->_codigoVendedor.trimmed().toInt(&ok) : 0;
    d.vendedor = ok && vendedor != 0 ? QVariant(vendedor) : QVariant(QMetaType(QMetaType::Int));
    d.hoje = QDate::fromString(turno.dataServidor.trimmed(), QStringLiteral("dd/MM/yyyy"));   // the store gives its own
    d.modo = vBaixaAutomatica_Credito;
    d.porCreditoReferenciado = perfil.creditoReferenciado;
    d.creditoSemConferencia = perfil.creditoSemConferencia;
    d.creditosReferenciados.assign(creditosReferenciados.begin(), creditosReferenciados.end());
    if (pagamentoComposto && pagamentoComposto->credito)
        d.listaDeCredito = &pagamentoComposto->credito->listaDeCredito;
    // The loyalty product's prize the payment screen paid as credit.
    d.valorPremio = Currency::deTexto(getValorProdutoFidelizado().trimmed()).value_or(Currency());
    return std::make_shared<TLiquidacaoCreditoCliente>(std::move(d));
}
