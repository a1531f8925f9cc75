/*
 * Pays part of a sale with credit the customer already holds. confirmar checks the amount and then
 * takes one of three ways: record it as typed, compare it with the customer's available credit
 * (conferirSaldo), or have the user name the launches that cover it (referenciarLancamentos). The
 * last two return whether the amount was recorded, and the dialog closes only on true. Launches
 * named are kept twice, as TCredito entries in the payment and in a register reached through the
 * context, and the two are replaced and cleared together.
 */
#include "payment/FrmPagamentoCredito.h"

#include "core/Funcoes.h"
#include "core/PartesParcela.h"
#include "payment/ClassesPagamento.h"
#include "payment/FrmPagamento.h"
#include "payment/FrmPagamentoDinheiro.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "payment/TelaVendaPagamento.h"
#include "payment/LiquidacaoCreditoCliente.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <vector>

// The context is held by value, but its connection and register are pointers and must outlive the
// dialog.
TfrmPagamentoCredito::TfrmPagamentoCredito(QWidget* AOwner, TContextoCredito contexto)
    : TBaseDialogoPagamentoAPrazo(AOwner), ctx_(std::move(contexto)) {
    setObjectName(QStringLiteral("frmPagamentoCredito"));
    setWindowTitle(QStringLiteral("Pagamento com Crédito"));
    lblValor = new QLabel(QStringLiteral("Valor do crédito"), this);
    edtValor = new QLineEdit(QStringLiteral("0,00"), this);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    edtValor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    auto* principal = new QVBoxLayout(this);
    principal->addWidget(lblValor);
    principal->addWidget(edtValor);
    principal->addLayout(botoes);
    setTabOrder(edtValor, btnConfirmar);
    setTabOrder(btnConfirmar, btnCancelar);
    setFixedHeight(sizeHint().height());
    instalarFiltroTecla(edtValor, filtrarTeclaDecimal);
    acompanhar(edtValor, [this] { edtValor->setText(duasCasas(edtValor->text())); });
    edtValor->setFocus();
}

// --- the register ------------------------------------------------------------------

void TfrmPagamentoCredito::limpar_array_creditos(TRegistroCreditos& registro) { registro.fill(TCreditoReferenciado{}); }

// Takes the first free slot, marked by an empty lancamento. Entries therefore sit at the front
// without gaps, which credito_ja_lancado and the test for a full register rely on. False means no
// slot was left and nothing was stored.
bool TfrmPagamentoCredito::guarda_na_array_de_creditos(TRegistroCreditos& registro, const QString& lancamento,
                                                       const QString& valor) {
    for (TCreditoReferenciado& r : registro)
        if (r.lancamento.isEmpty()) {
            r = {lancamento, valor};
            return true;
        }
    return false;
}

// Stops at the first free slot, since nothing can follow it. The texts must match exactly, so the
// caller trims the typed number first.
bool TfrmPagamentoCredito::credito_ja_lancado(const TRegistroCreditos& registro, const QString& lancamento) {
    for (const TCreditoReferenciado& r : registro) {
        if (r.lancamento.isEmpty()) return false;
        if (r.lancamento == lancamento) return true;
    }
    return false;
}

// --- the confirmation ------------------------------------------------------------------

void TfrmPagamentoCredito::confirmar() {
    TPagamentoComposto* pagamento = pagamentoComposto.get();
    if (!pagamento) return reject();
    const std::optional<Currency> lido = TfrmPagamentoDinheiro::lerValorNoCentavo(edtValor->text());
    if (!lido) return recusar(QStringLiteral("Valor inválido!"), edtValor);
    // The remainder as shown (to the cent) pays the remainder.
    const std::optional<Currency> valor = pagamento->valorDaForma(*lido, pagamento->credito->valor);
    const Currency restante = pagamento->restanteParaForma(pagamento->credito->valor);
    if (*valor > restante) {
        edtValor->setText(textoSemZeros(restante));
        return recusar(QStringLiteral("O valor é maior que o que resta a pagar!"), edtValor);
    }
    if (*valor < Currency()) {
        edtValor->setText(textoSemZeros(restante));
        return recusar(QStringLiteral("O valor deve ser maior ou igual a zero"), edtValor);
    }
    // This way needs no connection and names no launches; it also takes a 0.
    if (ctx_.semConferencia) {
        pagamento->addPagamentoEmCredito(*valor);
        return accept();
    }
    // Settled before the mode is looked at: giving up the credit needs neither a balance nor a
    // launch number.
    if (valor->eZero()) {
        // The part goes, with its entries and the launches behind them.
        pagamento->addPagamentoEmCredito(Currency());
        pagamento->credito->listaDeCredito.Clear();
        if (ctx_.registro) limpar_array_creditos(*ctx_.registro);
        return accept();
    }
    const QString modo = ctx_.baixaAutomatica.trimmed().toUpper();
    // Modes "N" and "D" and the porLancamento flag each lead to the launches; any other mode leads
    // to the balance check.
    const bool conferir = modo != QLatin1String("N") && modo != QLatin1String("D") && !ctx_.porLancamento;
    if (conferir ? conferirSaldo(*valor) : referenciarLancamentos(*valor)) accept();
}

// Records just the amount, with no launch entries. With 80,00 available, 80,00 is taken and 100,00
// refused; a refusal resets the field to 0,00 and leaves the dialog open for another amount.
bool TfrmPagamentoCredito::conferirSaldo(Currency valor) {
    if (!ctx_.conexao) throw Excecao(QStringLiteral("Sem conexão com o banco de dados."));
    const Currency disponivel = TLiquidacaoCreditoCliente::creditoDisponivel(*ctx_.conexao, ctx_.codigoCliente);
    if (disponivel >= valor) {
        pagamentoComposto->addPagamentoEmCredito(valor);
        return true;
    }
    semEnterComoTab([&] {
        ui::mostrar({QStringLiteral("Crédito insuficiente. Valor de crédito disponível : R$ ") + disponivel.formatar(2),
                     QStringLiteral("Atenção"), ui::Icone::Informacao, ui::Botoes::Ok, ui::Resposta::Ok});
    });
    edtValor->setText(QStringLiteral("0,00"));
    edtValor->setFocus();
    edtValor->selectAll();
    return false;
}

// Each turn asks for one launch and adds its balance until the amount is covered or the user
// stops. For 100,00 with launches of 60,00 and 70,00, the first is used up, the second gives 40,00
// and the sum reaches 130,00, so 100,00 is recorded. Stopping after the first records 60,00.
bool TfrmPagamentoCredito::referenciarLancamentos(Currency valor) {
    if (!ctx_.conexao) throw Excecao(QStringLiteral("Sem conexão com o banco de dados."));
    // Worked on a copy: the tender and the register change together, and
    // only when the turns recorded something.
    TRegistroCreditos registro{};
    std::vector<std::unique_ptr<TCredito>> creditos;
    // Counts whole balances, not the parts used, so it can end above valor; with porLancamento it
    // is set to the amount itself.
    Currency somaSaldos;   // L: the balances of the launches taken
    Currency registrado = valor;

    db::Query q(*ctx_.conexao);
    for (bool outro = true; outro;) {
        outro = false;
        // Slots fill from the front, so a used last slot means the register is full. The amount is
        // cut to what has been gathered so far.
        if (!registro.back().lancamento.isEmpty()) {
            // Refused before it is asked for: a launch is never used unrecorded.
            semEnterComoTab([] { ui::aviso(mensagemLimite()); });
            registrado = somaSaldos < valor ? somaSaldos : valor;
            edtValor->setText(registrado.formatar(2));
            break;
        }
        QString lancamento;
        semEnterComoTab([&] {
            ui::pedirTexto(QStringLiteral("Referenciamento do Crédito"),
                           QStringLiteral("Digite o número do lançamento de crédito:"), lancamento, this);
        });
        lancamento = lancamento.trimmed();
        bool achou = false;
        QString documento;
        QDateTime vencimento;
        Currency saldo;
        // A blank number skips the query and is handled as a launch not found.
        if (!lancamento.isEmpty()) {
            q.setSQL(TLiquidacaoCreditoCliente::sqlParcelasDoCredito());
            q.param(QStringLiteral("dslancamento"), lancamento);
            q.param(QStringLiteral("cdpessoa"), ctx_.codigoCliente);
            q.open();
            achou = !q.eof();
            if (achou) {
                documento = q.campo(QStringLiteral("dsDocumento")).asString().trimmed();
                vencimento = q.campo(QStringLiteral("dtVencimento")).asDateTime();
                saldo = parcela::lerSaldo(q.campo(QStringLiteral("Saldo"))).devido;
            }
            q.close();
        }
        if (!achou) {
            semEnterComoTab([] { ui::aviso(QStringLiteral("Crédito não localizado.")); });
            // Without porLancamento the turn goes on to the question below, so a mistyped number
            // does not lose the launches already gathered.
            if (ctx_.porLancamento) return false;
        } else if (credito_ja_lancado(registro, lancamento)) {
            semEnterComoTab([&] {
                ui::mostrar({QStringLiteral("O crédito referente ao lançamento: ") + lancamento +
                                 QStringLiteral(" já está sendo usado!"),
                             QString(), ui::Icone::Nenhum, ui::Botoes::Ok, ui::Resposta::Ok});
            });
            // Asks for another number straight away; the sum has not changed, so the question
            // below is skipped.
            outro = true;
            continue;
        } else if (ctx_.porLancamento) {
            // One launch carries the whole amount: never more than it holds.
            if (valor > saldo) {
                recusar(QStringLiteral("O valor é maior que o saldo do lançamento de crédito: R$ ") + saldo.formatar(2),
                        edtValor);
                return false;
            }
            auto credito = std::make_unique<TCredito>();
            credito->valor = valor;
            // With a balance of 80,00, paying 80,00 uses it up and 50,00 leaves a rest; 90,00 was
            // refused above.
            credito->usouTotal = valor == saldo;
            credito->lancamento = lancamento;
            credito->documento = documento;
            credito->vencimento = vencimento;
            creditos.push_back(std::move(credito));
            guarda_na_array_de_creditos(registro, lancamento, saldo.formatar(2));
            somaSaldos = valor;
            break;
        } else {
            // Still positive here, as the loop only goes on while the sum is below valor.
            const Currency falta = valor - somaSaldos;
            auto credito = std::make_unique<TCredito>();
            credito->usouTotal = falta >= saldo;
            credito->valor = credito->usouTotal ? saldo : falta;
            credito->lancamento = lancamento;
            credito->documento = documento;
            credito->vencimento = vencimento;
            creditos.push_back(std::move(credito));
            guarda_na_array_de_creditos(registro, lancamento, saldo.formatar(2));
            somaSaldos += saldo;
        }
        if (valor <= somaSaldos) {
            edtValor->setText(valor.formatar(2));
            break;
        }
        bool sim = false;
        semEnterComoTab([&] {
            sim = ui::mostrar({QStringLiteral("Crédito lançado: R$ ") + somaSaldos.formatar(2) +
                                   QStringLiteral("\rDeseja lançar outro crédito?"),
                               QStringLiteral("Confirmação"), ui::Icone::Pergunta, ui::Botoes::SimNao,
                               ui::Resposta::Sim}) == ui::Resposta::Sim;
        });
        if (sim) {
            outro = true;
        } else {
            // The user stops short of the amount, so what was gathered becomes the amount. If that
            // is 0, the test after the loop returns without recording.
            edtValor->setText(somaSaldos.formatar(2));
            registrado = somaSaldos;
        }
    }
    if (somaSaldos <= Currency()) return false;

    TPagamentoEmCredito& parte = *pagamentoComposto->credito;
    pagamentoComposto->addPagamentoEmCredito(registrado);
    // Entries from an earlier confirmation go, so the list describes only this one; each new entry
    // is then moved in, which hands over its ownership.
    parte.listaDeCredito.Clear();
    for (auto& c : creditos) parte.listaDeCredito.Add(std::move(c));
    // Replaced whole, which frees the launches of an earlier confirmation.
    if (ctx_.registro) *ctx_.registro = registro;
    return true;
}

// The hook set on the credit part stays there after the dialog closes. It captures the register
// pointer itself, not contexto, which may be a local of the caller; the register has to last as
// long as the hook can be called.
void abrirPagamentoCredito(TfrmPagamento& tela, Currency valorInicial, const TContextoCredito& contexto) {
    if (!pagamentoComposto) return;
    try {
        // The register goes with the tender when the payment's tenders are emptied.
        if (TRegistroCreditos* registro = contexto.registro)
            pagamentoComposto->credito->aoEsvaziar = [registro] { TfrmPagamentoCredito::limpar_array_creditos(*registro); };
        TfrmPagamentoCredito dialogo(&tela, contexto);
        dialogo.edtValor->setText(valorInicial.formatar(2));
        dialogo.edtValor->selectAll();
        dialogo.exec();
    } catch (const std::exception& e) {
        ui::erro(QStringLiteral("Não foi possível abrir o pagamento com crédito. Motivo: ") + mensagemDe(e));
    }
}

void abrirPagamentoCreditoDaVenda(TfrmPagamento& tela, Currency valorInicial) {
    IContextoPagamento& ctx = contextoPagamento();
    TContextoCredito c;
    c.conexao = ctx.conexao();
    c.codigoCliente = ctx.codigoCliente();
    // Without a sale screen the fields set here keep their defaults. The register is passed by
    // address, so what the dialog writes stays with the sale screen.
    if (ITelaVendaPagamento* telaVenda = telaVendaPagamento()) {
        c.baixaAutomatica = telaVenda->configuracoesDoTurno().vBaixaAutomatica_Credito;
        c.semConferencia = telaVenda->perfilDoTurno().creditoSemConferencia;
        c.porLancamento = telaVenda->perfilDoTurno().creditoReferenciado;
        c.registro = &telaVenda->creditosReferenciados();
    }
    abrirPagamentoCredito(tela, valorInicial, c);
}
