#include "payment/DialogosChequeTransferencia.h"

#include "core/DataModulo.h"
#include "core/TeclaEnter.h"
#include "core/TurnoAberto.h"
#include "payment/CadCheque.h"
#include "payment/FrmPagamento.h"
#include "payment/FrmPagamentoCheque.h"
#include "payment/FrmPagamentoTransferencia.h"
#include "platform/Excecao.h"
#include "platform/ui/Mensagem.h"

#include <QLineEdit>

#include <memory>

namespace {

// The connection the payment reads on, or the data module's.
db::Conexao& conexaoDoPagamento() {
    if (pagamentoComposto && pagamentoComposto->conexao) return *pagamentoComposto->conexao;
    if (DModulo) return DModulo->Conexao;
    throw Excecao(QStringLiteral("Não há conexão com o banco de dados."));
}

const TConfiguracoesPrincipal* configuracoes() {
    const ITurnoAberto* turno = turnoAberto();
    return turno ? &turno->configuracoesDoTurno() : nullptr;
}

void falha(const std::exception& e) {
    const bool ligado = processaMsgAtivo();
    NaoProcessaMsg();
    ui::mostrar({QStringLiteral("Motivo: ") + mensagemDe(e), QStringLiteral("Erro"), ui::Icone::Erro,
                 ui::Botoes::Ok, ui::Resposta::Ok});
    if (ligado) ProcessaMsg();
}

void chequeSimples(TfrmPagamento& tela, Currency valorInicial) {
    delete frmPagamentoCheque;
    frmPagamentoCheque = new TfrmPagamentoCheque(&tela);
    std::unique_ptr<TfrmPagamentoCheque> dono(frmPagamentoCheque);
    dono->edtValor->setText(valorInicial.formatar(2));
    dono->edtValor->selectAll();
    dono->exec();
}

// The sale's registration dialog: one per sale, a child of the payment
// screen (the reset frees it with the screen). It may take what remains
// with the cheques already taken counting as free.
void chequeRegistrado(TfrmPagamento& tela, Currency valorInicial) {
    if (!pagamentoComposto) return;
    const Currency solicitado = pagamentoComposto->restanteParaForma(pagamentoComposto->cheque->valor);
    if (frmCheque && frmCheque->parent() != &tela) {
        delete frmCheque;   // left by another payment screen
        frmCheque = nullptr;
    }
    if (!frmCheque) {
        frmCheque = new TfrmCheque(&tela, solicitado, conexaoDoPagamento());
    } else {
        frmCheque->reabrir(solicitado, valorInicial);
    }
    frmCheque->exec();
}

} // namespace

void abrirPagamentoEmCheque(TfrmPagamento& tela, Currency valorInicial) {
    try {
        const TConfiguracoesPrincipal* c = configuracoes();
        if (c && c->cadastrarCehque)
            chequeRegistrado(tela, valorInicial);
        else
            chequeSimples(tela, valorInicial);
    } catch (const std::exception& e) {
        // The registration is rebuilt at the next use.
        delete frmCheque;
        falha(e);
    }
}

void abrirPagamentoEmTransferencia(TfrmPagamento& tela, Currency valorInicial) {
    try {
        const TConfiguracoesPrincipal* c = configuracoes();
        TfrmPagamentoTransferencia dialogo(&tela, conexaoDoPagamento(), c && c->usa_Controle_Bancario);
        dialogo.edtValor->setText(valorInicial.formatar(2));
        dialogo.edtValor->selectAll();
        dialogo.exec();
    } catch (const std::exception& e) {
        falha(e);
    }
}
