/*
 * Collects the terms of a sale paid in instalments and hands them to the current payment. The
 * constructor builds both sets of day fields, then reads the collection kinds, the customer's due
 * type and the branch from the database to settle which set is shown. confirmar later follows that
 * choice through seisPrazos_ and calls the matching overload of addPagamentoEmCrediario. Its
 * checks return at the first refusal, so the payment changes only when everything has been
 * accepted. The two free functions at the end open the dialog, the second taking its arguments
 * from the sale.
 */
#include "payment/FrmPagamentoCrediario.h"

#include "core/Funcoes.h"
#include "core/FuncoesConsulta.h"
#include "payment/ClassesPagamento.h"
#include "payment/FrmPagamento.h"
#include "payment/FrmPagamentoDinheiro.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "payment/TelaVendaPagamento.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Only backspace and the digits; anything else is dropped without a beep.
void soDigitos(QChar& tecla) {
    if (tecla != QChar(8) && !tecla.isDigit()) tecla = QChar();
}

// Empty text, letters and numbers too large for int give no value, so callers can tell them from a
// typed 0: " 30 " gives 30, "12a" nothing.
std::optional<int> inteiro(const QString& texto) {
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

}  // namespace

TfrmPagamentoCrediario::TfrmPagamentoCrediario(QWidget* AOwner, int codigoCliente, db::Conexao& conexao,
                                               bool perfilSeisPrazos)
    : TBaseDialogoPagamentoAPrazo(AOwner), codigoCliente(codigoCliente), conexao_(conexao) {
    setObjectName(QStringLiteral("frmPagamentoCrediario"));
    setWindowTitle(QStringLiteral("Pagamento com Crediário"));

    lblValor = new QLabel(QStringLiteral("Valor"), this);
    edtValor = new QLineEdit(QStringLiteral("0,00"), this);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    edtValor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblNumParcelas = new QLabel(QStringLiteral("Nº parcelas"), this);
    edtNumParcelas = new QLineEdit(QStringLiteral("1"), this);
    edtNumParcelas->setObjectName(QStringLiteral("edtNumParcelas"));
    edtNumParcelas->setMaxLength(3);
    lblVencimento = new QLabel(QStringLiteral("Vencimento"), this);
    edtVencimento = new QLineEdit(this);
    edtVencimento->setObjectName(QStringLiteral("edtVencimento"));
    edtVencimento->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtVencimento->setMaxLength(2);
    auto* linhaDias = new QHBoxLayout;
    linhaDias->addWidget(edtVencimento);
    const int iniciais[6] = {30, 40, 50, 60, 70, 80};
    for (int i = 0; i < 6; ++i) {
        edtNumDias[i] = new QLineEdit(QString::number(iniciais[i]), this);
        edtNumDias[i]->setObjectName(QStringLiteral("edtNumDias%1").arg(i + 1));
        edtNumDias[i]->setAlignment(Qt::AlignCenter);
        edtNumDias[i]->setMaxLength(3);
        // All six start hidden; the end of the constructor shows them if the six-day layout
        // applies.
        edtNumDias[i]->hide();
        linhaDias->addWidget(edtNumDias[i]);
    }
    lblDias = new QLabel(QStringLiteral("Dias"), this);
    linhaDias->addWidget(lblDias);
    lblTipoCobranca = new QLabel(QStringLiteral("Tipo de cobrança"), this);
    cbxTipoCobranca = new QComboBox(this);
    cbxTipoCobranca->setObjectName(QStringLiteral("cbxTipoCobranca"));

    auto* grade = new QGridLayout;
    grade->addWidget(lblValor, 0, 0);
    grade->addWidget(edtValor, 1, 0);
    grade->addWidget(lblNumParcelas, 0, 1);
    grade->addWidget(edtNumParcelas, 1, 1);
    grade->addWidget(lblVencimento, 2, 0);
    grade->addLayout(linhaDias, 3, 0, 1, 2);
    grade->addWidget(lblTipoCobranca, 4, 0);
    grade->addWidget(cbxTipoCobranca, 5, 0, 1, 2);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(grade);
    principal->addLayout(botoes);

    QWidget* ordem[] = {edtValor, edtNumParcelas, edtVencimento, edtNumDias[0], edtNumDias[1], edtNumDias[2],
                        edtNumDias[3], edtNumDias[4], edtNumDias[5], cbxTipoCobranca, btnConfirmar, btnCancelar};
    // Twelve widgets give eleven pairs. Qt skips hidden and disabled ones when tabbing, so one
    // chain serves both layouts.
    for (std::size_t i = 0; i + 1 < std::size(ordem); ++i) setTabOrder(ordem[i], ordem[i + 1]);

    // The filters see keys, not pasted text, so confirmar still has to parse what the fields hold.
    instalarFiltroTecla(edtValor, filtrarTeclaDecimal);
    instalarFiltroTecla(edtNumParcelas, soDigitos);
    instalarFiltroTecla(edtVencimento, filtrarTeclaNumero);
    for (QLineEdit* e : edtNumDias) instalarFiltroTecla(e, filtrarTeclaNumero);
    acompanhar(edtValor, [this] { edtValor->setText(duasCasas(edtValor->text())); });
    acompanhar(edtNumParcelas, [this] { edtNumParcelasExit(); });
    acompanhar(edtVencimento);
    for (QLineEdit* e : edtNumDias) acompanhar(e);
    acompanhar(cbxTipoCobranca);

    // The collection kinds, in code order.
    db::Query q(conexao_);
    q.setSQL(QStringLiteral("Select cdCobranca, dsDescricao From Tp_Cobranca {NOLOCK} order by cdCobranca"));
    preencherListaComColunas(q, cbxTipoCobranca, 2);
    // Filling an empty combo box selects its first item; clearing that forces a deliberate choice,
    // because confirmar refuses an index below 0.
    cbxTipoCobranca->setCurrentIndex(-1);

    // A throwaway object used for its queries; the store-credit part of the current payment is not
    // touched.
    const TPagamentoEmCrediario leitura(&conexao_);
    int d1 = 0;
    int d2 = 0;
    const QString tipo = leitura.getTipoVencimento(codigoCliente, d1, d2);
    ramo_ = leitura.getRamoAtividade().trimmed().toUpper();
    // The branch was trimmed and put in capitals, so "d " counts as "D". The profile flag gives
    // the same layout on any branch.
    seisPrazos_ = ramo_ == QLatin1String("D") || perfilSeisPrazos;
    if (seisPrazos_) {
        edtVencimento->hide();
        lblVencimento->hide();
        for (QLineEdit* e : edtNumDias) e->show();
    } else {
        // A due type that is not a number counts as 1: "I" opens the field, as 1 and 3 do, while 2
        // leaves it disabled and empty.
        const int tipoNumero = inteiro(tipo).value_or(1);
        const bool usavel = tipoNumero == 1 || tipoNumero == 3;
        if (d1 == 0) d1 = 30;
        lblVencimento->setEnabled(usavel);
        edtVencimento->setEnabled(usavel);
        lblDias->setEnabled(usavel);
        // Must come before setText, which cuts the text to the maximum length: 120 days would
        // otherwise be shown as 12.
        if (ramo_ == QLatin1String("H")) edtVencimento->setMaxLength(3);
        if (usavel) edtVencimento->setText(QString::number(d1));
    }
    // Measured last, when it is settled which fields are visible.
    setFixedHeight(sizeHint().height());
    edtValor->setFocus();
}

// Compares the number before the first "|", so "07" would match 7, and an item without a number
// there matches nothing. With no match the selection is cleared and confirmar will ask for one.
void TfrmPagamentoCrediario::escolherTipoCobranca(int codigo) {
    for (int i = 0; i < cbxTipoCobranca->count(); ++i)
        if (inteiro(pegaCampoDelimitado(cbxTipoCobranca->itemText(i), QStringLiteral("|"), 1)) == codigo) {
            cbxTipoCobranca->setCurrentIndex(i);
            return;
        }
    cbxTipoCobranca->setCurrentIndex(-1);
}

void TfrmPagamentoCrediario::edtNumParcelasExit() {
    // Only the branch "D" follows the count; the profile's six stay open.
    if (!seisPrazos_ || ramo_ != QLatin1String("D")) return;
    // A count that is not a number is taken as 1; one outside 1 to 6 leaves the fields as they
    // are.
    const int n = inteiro(edtNumParcelas->text()).value_or(1);
    if (n < 1 || n > 6) return;
    // For 3 instalments the second and third fields are open and the last three closed; the first
    // is never closed.
    for (int i = 1; i < 6; ++i) edtNumDias[i]->setEnabled(i < n);
}

void TfrmPagamentoCrediario::confirmar() {
    TPagamentoComposto* pagamento = pagamentoComposto.get();
    if (!pagamento) return reject();
    if (cbxTipoCobranca->currentIndex() < 0)
        return recusar(QStringLiteral("Selecione um tipo de cobrança."), cbxTipoCobranca);
    const std::optional<Currency> lido = TfrmPagamentoDinheiro::lerValorNoCentavo(edtValor->text());
    if (!lido) return recusar(QStringLiteral("Valor inválido!"), edtValor);
    // The remainder as shown (to the cent) pays the remainder.
    const std::optional<Currency> valor = pagamento->valorDaForma(*lido, pagamento->crediario->valor);
    const Currency restante = pagamento->restanteParaForma(pagamento->crediario->valor);
    // An amount equal to the remainder passes; only more is refused, and the field then offers the
    // remainder.
    if (*valor > restante) {
        edtValor->setText(textoSemZeros(restante));
        return recusar(QStringLiteral("O valor é maior que o que resta a pagar!"), edtValor);
    }
    // 0 removes the part; below it nothing is meant.
    if (*valor < Currency()) {
        edtValor->setText(textoSemZeros(restante));
        return recusar(QStringLiteral("O valor deve ser maior ou igual a zero"), edtValor);
    }
    const std::optional<int> parcelas = inteiro(edtNumParcelas->text());
    if (!parcelas) return recusar(QStringLiteral("Número de parcelas inválido!"), edtNumParcelas);
    if (*parcelas <= 0) return recusar(QStringLiteral("O número de parcelas deve ser maior que zero!"), edtNumParcelas);
    // Every instalment of at least 0,01.
    if (const QString motivo = TPagamentoEmCrediario::motivoSemDivisao(*valor, *parcelas); !motivo.isEmpty())
        return recusar(motivo, edtNumParcelas);

    const QString texto = cbxTipoCobranca->currentText();
    // "3 | Carnê" gives code 3 and description "Carnê"; -1 stands for a code that cannot be read.
    const int codigo = inteiro(pegaCampoDelimitado(texto, QStringLiteral("|"), 1)).value_or(-1);
    const QString descricao = pegaCampoDelimitado(texto, QStringLiteral("|"), 2).trimmed();

    if (!seisPrazos_) {
        // Stays 0 when the customer's due type has closed the field. A typed 0 is refused below,
        // so the two cases cannot be confused.
        int dias = 0;
        if (edtVencimento->isEnabled() && edtVencimento->isVisible()) {
            const std::optional<int> lido = inteiro(edtVencimento->text());
            if (!lido) return recusar(QStringLiteral("Número de dias para o vencimento, inválido!"), edtVencimento);
            if (*lido <= 0)
                return recusar(QStringLiteral("O número de dias para o vencimento deve ser maior que zero!"),
                               edtVencimento);
            dias = *lido;
        }
        pagamento->addPagamentoEmCrediario(codigoCliente, *valor, *parcelas, dias, codigo, descricao);
    } else {
        // All six fields are read, including those edtNumParcelasExit disabled, so each must hold
        // a number. Unlike the single field, 0 is accepted here.
        std::array<int, 6> dias{};
        for (int i = 0; i < 6; ++i) {
            const std::optional<int> lido = inteiro(edtNumDias[i]->text());
            if (!lido) return recusar(QStringLiteral("Número de dias para o vencimento, inválido!"), edtNumDias[i]);
            // Days counted from the sale: a pasted "-30" is no due date.
            if (*lido < 0)
                return recusar(QStringLiteral("O número de dias para o vencimento não pode ser negativo!"),
                               edtNumDias[i]);
            dias[i] = *lido;
        }
        pagamento->addPagamentoEmCrediario(codigoCliente, *valor, *parcelas, dias[0], dias[1], dias[2], dias[3],
                                           dias[4], dias[5], codigo, descricao);
    }
    accept();
}

void abrirPagamentoCrediario(TfrmPagamento& tela, Currency valorInicial, db::Conexao* conexao, int codigoCliente,
                             bool perfilSeisPrazos) {
    if (!pagamentoComposto) return;
    try {
        // Thrown inside the try so that a missing connection is reported by the same message as a
        // failed query.
        if (!conexao) throw Excecao(QStringLiteral("Sem conexão com o banco de dados."));
        TfrmPagamentoCrediario dialogo(&tela, codigoCliente, *conexao, perfilSeisPrazos);
        dialogo.edtValor->setText(valorInicial.formatar(2));
        const TPagamentoEmCrediario& atual = *pagamentoComposto->crediario;
        // A part already recorded brings back its count and collection kind; the day fields keep
        // what the constructor put there.
        if (atual.valor > Currency()) {
            dialogo.edtNumParcelas->setText(QString::number(atual.numeroParcelas));
            dialogo.escolherTipoCobranca(atual.codigoTipoCobranca);
        }
        dialogo.edtValor->selectAll();
        dialogo.exec();
    } catch (const std::exception& e) {
        ui::erro(QStringLiteral("Não foi possível abrir o pagamento com crediário. Motivo: ") + mensagemDe(e));
    }
}

void abrirPagamentoCrediarioDaVenda(TfrmPagamento& tela, Currency valorInicial) {
    IContextoPagamento& ctx = contextoPagamento();
    // May be null; the profile flag is then false and only the branch can give the six-day layout.
    const ITelaVendaPagamento* telaVenda = telaVendaPagamento();
    abrirPagamentoCrediario(tela, valorInicial, ctx.conexao(), ctx.codigoCliente(),
                            telaVenda && telaVenda->perfilDoTurno().crediarioSeisPrazos);
}
