/*
 * Opens the two receivables screens from the till's menu. Each override only forwards to a free
 * function; the credit enquiry is built here on the shared connection and blocks until its window
 * closes.
 */
#include "customers/FrmTelasRecebimentoCaixa.h"

#include "core/DataModulo.h"
#include "customers/CreditoCliente.h"
#include "customers/FrmReceberParcial.h"
#include "platform/Excecao.h"
#include "customers/TelaVendaClientes.h"

void TTelasRecebimentoCaixa::abrirReceberParcial(QWidget* pai) { abrirBaixaDeCrediario(pai); }

void TTelasRecebimentoCaixa::abrirCreditoCliente(QWidget* pai) { abrirConsultaFinanceira(pai); }

void abrirConsultaFinanceira(QWidget* pai) {
    if (!DModulo) throw Excecao(QStringLiteral("Sem conexão com o banco de dados."));
    // The business date, as the settlement takes it.
    const QDate hoje = contextoBaixaDoCaixa().dataNegocio;
    const ITelaVendaClientes* tela = telaVendaClientes();
    const int tolerancia = tela ? tela->configuracoesDoTurno().vdtBloqueio : 0;
    // An invalid business date falls back to the computer's date, and without a sale screen the
    // tolerance is 0.
    TFrmCreditoCliente form(DModulo->Conexao, hoje.isValid() ? hoje : QDate::currentDate(), tolerancia, pai);
    form.exec();
}
