#include "payment/CadCheque.h"

#include "core/EscritaEmDuvida.h"
#include "core/Funcoes.h"
#include "core/TeclaEnter.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/money/TextoDecimal.h"
#include "platform/ui/CampoData.h"
#include "platform/ui/Mensagem.h"

#include <QCloseEvent>
#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmCheque* frmCheque = nullptr;

namespace {

enum Coluna {
    COL_CHEQUE = 0,
    COL_BANCO = 1,
    COL_DEPOSITO = 2,
    COL_AGENCIA = 3,
    COL_CONTA = 4,
    COL_COMP = 5,
    COL_VALOR = 6,
    COL_OBS = 7,
    COL_CPFCNPJ = 8,
    COL_TITULAR = 9,
    COL_TELEFONE = 10,
    COLUNAS = 12
};

const char* const TITULOS[COLUNAS] = {"Nº Cheque", "Banco", "Dt Depósito", "Agência", "Conta", "Comp",
                                      "Valor",     "Observação", "CpfCnpj", "Titular", "Telefone", ""};
const int LARGURAS[COLUNAS] = {64, 64, 64, 64, 64, 36, 64, 300, 100, 35, 20, 64};

const QString FORMATO_DATA = QStringLiteral("dd/MM/yyyy");

QLineEdit* campo(QWidget* pai, const char* nome, int tamanho, bool maiusculas = false) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    if (tamanho > 0) e->setMaxLength(tamanho);
    if (maiusculas)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        });
    return e;
}

QString celula(const QTableWidget* g, int linha, int coluna) {
    const QTableWidgetItem* item = g->item(linha, coluna);
    return item ? item->text() : QString();
}

void escrever(QTableWidget* g, int linha, int coluna, const QString& texto) {
    g->setItem(linha, coluna, new QTableWidgetItem(texto));
}

Currency somaDuasCasas(Currency valor) { return valor.arredondada(2); }

// Whether a row holds a cheque: its number, without the blanks around it, is
// not empty. The sum, the count, the deletion and the confirmation all go by
// it.
bool temCheque(const QTableWidget* g, int linha) { return !celula(g, linha, COL_CHEQUE).trimmed().isEmpty(); }

// The cheque a row holds, as the tender keeps it: what tells one sheet from
// another (mesmaFolhaDeCheque).
TCheque folhaDaLinha(const QTableWidget* g, int linha) {
    TCheque ch;
    ch.numeroBanco = celula(g, linha, COL_BANCO);
    ch.agencia = celula(g, linha, COL_AGENCIA);
    ch.numeroConta = celula(g, linha, COL_CONTA);
    ch.numeroCheque = celula(g, linha, COL_CHEQUE);
    return ch;
}

// Why a sheet is refused a second time.
QString folhaJaInformada(const TCheque& ch) {
    return QStringLiteral("O cheque %1 do banco %2, agência %3, conta %4 já foi informado.")
        .arg(ch.numeroCheque.trimmed(), ch.numeroBanco.trimmed(), ch.agencia.trimmed(), ch.numeroConta.trimmed());
}

// A cheque's value as its row holds it, at the cent as a typed value is
// taken (a cell may have been edited past it): what the sum, the tender and
// the stored cheque all count. None when the text is no amount.
std::optional<Currency> valorDaLinha(const QTableWidget* g, int linha) {
    return TDialogoTender::lerValorNoCentavo(celula(g, linha, COL_VALOR).trimmed());
}

// The date the sale store sorts the cheques into "à vista" and "a prazo" by:
// the server's, read as the store reads it (the computer's clock or time
// zone may be a day apart). Without an answer, the computer's.
QDate dataDoServidor(db::Conexao& conexao) {
    const QDate d = db::lerDataDoServidor(conexao);
    return d.isValid() ? d : QDate::currentDate();
}

} // namespace

TfrmCheque::TfrmCheque(QWidget* AOwner, Currency valorEmCheque, db::Conexao& conexao)
    : TDialogoTender(AOwner, false), caso_(Caso::Venda), conexao_(conexao) {
    iniciar(valorEmCheque);
}

TfrmCheque::TfrmCheque(QWidget* AOwner, Currency valorEmCheque, db::Conexao& conexao,
                       TDadosLiquidacaoCheques liquidacao)
    : TDialogoTender(AOwner, false), caso_(Caso::Liquidacao), conexao_(conexao), liquidacao_(std::move(liquidacao)),
      chaveGuardada_(liquidacao_.operacao.chave) {
    iniciar(valorEmCheque);
}

TfrmCheque::~TfrmCheque() {
    if (frmCheque == this) frmCheque = nullptr;
}

void TfrmCheque::iniciar(Currency valorEmCheque) {
    setObjectName(QStringLiteral("frmCheque"));
    setWindowTitle(QStringLiteral("Cadastro de Cheques"));
    montarTela();
    // A cheque left at its default is one the store takes at sight.
    dtDeposito->setDate(dataDoServidor(conexao_));
    EdtSolicitado->setText(decimal::formatarMoeda(valorEmCheque));
    Edit1->setFocus();
}

void TfrmCheque::montarTela() {
    auto* rotuloLeitora =
        new QLabel(QStringLiteral("Passe a folha do cheque pela leitora, e/ou pressione enter para continuar"), this);
    Edit1 = campo(this, "Edit1", 0);
    Edit1->setToolTip(QStringLiteral("Preenche automaticamente os campos do cheque"));
    edtBanco = campo(this, "edtBanco", 4);
    lbNmBanco = new QLabel(this);
    lbNmBanco->setObjectName(QStringLiteral("lbNmBanco"));
    edtComp = campo(this, "edtComp", 3);
    edtComp->setText(QStringLiteral("006"));
    EdtCNPJ = campo(this, "EdtCNPJ", 20);
    EdtTitular = campo(this, "EdtTitular", 35, true);
    EdtTelefone = campo(this, "EdtTelefone", 35, true);
    MMObs = new QPlainTextEdit(this);
    MMObs->setObjectName(QStringLiteral("MMObs"));
    MMObs->setTabChangesFocus(true);
    edtAgencia = campo(this, "edtAgencia", 10);
    dtDeposito = new TCampoData(QDate::currentDate(), this);
    dtDeposito->setObjectName(QStringLiteral("dtDeposito"));
    dtDeposito->setDisplayFormat(FORMATO_DATA);
    dtDeposito->setCalendarPopup(true);
    edtConta = campo(this, "edtConta", 10);
    edtCheque = campo(this, "edtCheque", 10);
    edtValor = campo(this, "edtValor", 0);
    edtValor->setText(QStringLiteral("0,00"));
    edtValor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtVlDigitado = campo(this, "edtVlDigitado", 0);
    edtVlDigitado->setReadOnly(true);
    edtVlDigitado->setText(QStringLiteral("0,00"));
    edtVlDigitado->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtVlDigitado->setFocusPolicy(Qt::NoFocus);
    EdtSolicitado = campo(this, "EdtSolicitado", 0);
    EdtSolicitado->setReadOnly(true);
    EdtSolicitado->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EdtSolicitado->setFocusPolicy(Qt::NoFocus);

    grdCheque = new QTableWidget(2, COLUNAS, this);
    grdCheque->setObjectName(QStringLiteral("grdCheque"));
    grdCheque->horizontalHeader()->hide();
    grdCheque->verticalHeader()->hide();
    for (int c = 0; c < COLUNAS; ++c) {
        auto* item = new QTableWidgetItem(QString::fromUtf8(TITULOS[c]));
        item->setFlags(Qt::ItemIsEnabled);
        grdCheque->setItem(0, c, item);
        grdCheque->setColumnWidth(c, LARGURAS[c]);
    }

    BtnConfirmar = new QPushButton(QStringLiteral("[F2] Confirmar"), this);
    BtnConfirmar->setToolTip(QStringLiteral("Fechar esta janela"));
    BtnConfirmar->setAutoDefault(false);
    BitBtn1 = new QPushButton(QStringLiteral("[F3] E&xcluir..."), this);
    BitBtn1->setToolTip(QStringLiteral("Excluir um cheque digitado"));
    BitBtn1->setAutoDefault(false);

    auto* g = new QGridLayout;
    auto rotulo = [&](const QString& t, QWidget* w, int linha, int coluna) {
        g->addWidget(new QLabel(t, this), linha, coluna);
        g->addWidget(w, linha + 1, coluna);
    };
    g->addWidget(rotuloLeitora, 0, 0, 1, 4);
    g->addWidget(Edit1, 1, 0, 1, 4);
    rotulo(QStringLiteral("N° Banco"), edtBanco, 2, 0);
    g->addWidget(lbNmBanco, 3, 1);
    rotulo(QStringLiteral("Comp."), edtComp, 2, 2);
    rotulo(QStringLiteral("CPF / CNPJ do Titular Cheque"), EdtCNPJ, 4, 0);
    rotulo(QStringLiteral("Nome do Titular do Cheque"), EdtTitular, 4, 1);
    rotulo(QStringLiteral("Tel do Titular"), EdtTelefone, 4, 2);
    rotulo(QStringLiteral("Observação"), MMObs, 6, 0);
    rotulo(QStringLiteral("Agência"), edtAgencia, 8, 0);
    rotulo(QStringLiteral("Bom Para"), dtDeposito, 8, 1);
    rotulo(QStringLiteral("Conta"), edtConta, 8, 2);
    rotulo(QStringLiteral("Nº Cheque"), edtCheque, 10, 0);
    rotulo(QStringLiteral("Valor"), edtValor, 10, 1);
    rotulo(QStringLiteral("Val. Digitado"), edtVlDigitado, 10, 2);
    rotulo(QStringLiteral("Val. a Rreceber"), EdtSolicitado, 10, 3);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(BtnConfirmar);
    botoes->addWidget(BitBtn1);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(g);
    principal->addWidget(grdCheque);
    principal->addLayout(botoes);

    QWidget* ordem[] = {Edit1, edtBanco, edtComp, EdtCNPJ, EdtTitular, EdtTelefone, MMObs, edtAgencia,
                        dtDeposito, edtConta, edtCheque, edtValor, grdCheque, BtnConfirmar, BitBtn1};
    for (size_t i = 0; i + 1 < std::size(ordem); ++i) setTabOrder(ordem[i], ordem[i + 1]);

    ppmCheque = new QMenu(this);
    Excluir1 = ppmCheque->addAction(QStringLiteral("Excluir..."));
    Excluir1->setShortcut(Qt::Key_F3);
    Confirmar1 = ppmCheque->addAction(QStringLiteral("Confirmar"));
    Confirmar1->setShortcut(Qt::Key_F2);
    addActions({Excluir1, Confirmar1});
    connect(Excluir1, &QAction::triggered, BitBtn1, &QPushButton::click);
    connect(Confirmar1, &QAction::triggered, BtnConfirmar, &QPushButton::click);
    connect(BtnConfirmar, &QPushButton::clicked, this, [this] { protegido([this] { BtnConfirmarClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { protegido([this] { BitBtn1Click(); }); });
    connect(grdCheque, &QTableWidget::cellDoubleClicked, this,
            [this](int linha, int) {
                if (linha > 0) protegido([this] { BitBtn1Click(); });
            });
    connect(edtBanco, &QLineEdit::textChanged, this, [this] { protegido([this] { edtBancoChange(); }); });

    instalarFiltroTecla(edtValor, filtrarTeclaDecimal);
    for (QLineEdit* e : {edtBanco, edtComp, EdtCNPJ, edtAgencia, edtConta, edtCheque})
        instalarFiltroTecla(e, filtrarTeclaNumero);

    acompanhar(Edit1, [this] { Edit1Exit(); });
    acompanhar(edtValor, [this] { edtValorExit(); });
    acompanhar(grdCheque, [this] { grdChequeExit(); });
    for (QWidget* w : ordem) acompanhar(w);
}

void TfrmCheque::reabrir(Currency solicitado, Currency valor) {
    EdtSolicitado->setText(decimal::formatarMoeda(solicitado));
    edtValor->setText(decimal::formatarMoeda(valor));
    Edit1->setFocus();
    Edit1->selectAll();
}

// --- the fields --------------------------------------------------------------------

void TfrmCheque::edtBancoChange() {
    const QString texto = edtBanco->text().trimmed();
    lbNmBanco->clear();
    if (texto.isEmpty()) return;
    bool ok = false;
    const int numero = texto.toInt(&ok);
    if (!ok) return;
    db::Query q(conexao_);
    q.setSQL(QStringLiteral("SELECT NMBANCO FROM BANCO {NOLOCK} WHERE CDBANCO = :CDBANCO"));
    q.param(QStringLiteral("CDBANCO"), numero);
    q.open();
    if (!q.eof()) lbNmBanco->setText(q.campo(0).asString().trimmed().toUpper());
}

void TfrmCheque::Edit1Exit() {
    const QString s = Edit1->text();
    if (s.isEmpty()) return;
    edtBanco->setText(s.mid(1, 3));
    edtAgencia->setText(s.mid(4, 4));
    edtComp->setText(s.mid(10, 3));
    edtCheque->setText(s.mid(13, 6));
    edtConta->setText(s.mid(22, 10));
}

int TfrmCheque::linhasComCheque() const {
    int n = 0;
    for (int r = 1; r < grdCheque->rowCount(); ++r)
        if (temCheque(grdCheque, r)) ++n;
    return n;
}

void TfrmCheque::edtValorExit() {
    QString texto = edtValor->text();
    if (texto.trimmed().isEmpty()) texto = QStringLiteral("0");
    // Rounded once, at the cent on the typed digits (0,28495 is 0,28), as the
    // row is read back.
    const std::optional<Currency> lido = lerValorNoCentavo(texto);
    if (!lido) throw Excecao(QStringLiteral("'%1' não é um valor numérico válido").arg(texto.trimmed()));
    const Currency valor = *lido;
    edtValor->setText(valor.formatar(2));

    if (edtConta->text().isEmpty()) return recusar(QStringLiteral("Informe o número da conta desse cheque."), edtConta);
    if (lbNmBanco->text().isEmpty()) return recusar(QStringLiteral("Informe um Banco que esteja Cadastrado"), edtBanco);
    if (valor <= Currency())
        return recusar(QStringLiteral("Informe um valor maior que zero para o cheque."), edtConta);
    // A row without a number is no cheque (the sum and the confirmation
    // pass it by): one typed without it would be summed here and dropped
    // there.
    if (edtCheque->text().trimmed().isEmpty())
        return recusar(QStringLiteral("Informe o número desse cheque."), edtCheque);

    // A sheet already in the grid (passed through the reader again, or typed
    // with its number's zeros) is one cheque: a second row would count it
    // twice.
    TCheque folha;
    folha.numeroBanco = edtBanco->text();
    folha.agencia = edtAgencia->text();
    folha.numeroConta = edtConta->text();
    folha.numeroCheque = edtCheque->text();
    for (int r = 1; r < grdCheque->rowCount(); ++r)
        if (temCheque(grdCheque, r) && mesmaFolhaDeCheque(folhaDaLinha(grdCheque, r), folha))
            return recusar(folhaJaInformada(folhaDaLinha(grdCheque, r)), edtCheque);

    QDate bomPara;
    try {
        bomPara = dtDeposito->dataOuFalha(QStringLiteral("Bom Para"));
    } catch (const Excecao& e) {
        return recusar(e.mensagem(), dtDeposito);
    }
    const int linha = grdCheque->rowCount() - 1;
    escrever(grdCheque, linha, COL_CHEQUE, edtCheque->text());
    escrever(grdCheque, linha, COL_BANCO, edtBanco->text());
    escrever(grdCheque, linha, COL_DEPOSITO, bomPara.toString(FORMATO_DATA));
    escrever(grdCheque, linha, COL_AGENCIA, edtAgencia->text());
    escrever(grdCheque, linha, COL_CONTA, edtConta->text());
    escrever(grdCheque, linha, COL_COMP, edtComp->text());
    escrever(grdCheque, linha, COL_VALOR, valor.formatar(2));
    escrever(grdCheque, linha, COL_OBS, MMObs->toPlainText());
    escrever(grdCheque, linha, COL_CPFCNPJ, EdtCNPJ->text());
    escrever(grdCheque, linha, COL_TITULAR, EdtTitular->text());
    escrever(grdCheque, linha, COL_TELEFONE, EdtTelefone->text());
    grdCheque->setRowCount(linha + 2);

    const Currency soma = lerValor(edtVlDigitado->text()).value_or(Currency()) + valor;
    edtVlDigitado->setText(somaDuasCasas(soma).formatar(2));
    edtValor->setText(QStringLiteral("0,00"));
    edtCheque->clear();
    Edit1->setFocus();
    Edit1->selectAll();
}

void TfrmCheque::grdChequeExit() {
    Currency soma;
    for (int r = 1; r < grdCheque->rowCount(); ++r)
        if (temCheque(grdCheque, r)) soma += valorDaLinha(grdCheque, r).value_or(Currency());
    edtVlDigitado->setText(somaDuasCasas(soma).formatar(2));
}

// --- deleting ------------------------------------------------------------------------

void TfrmCheque::BitBtn1Click() {
    QString numero;
    const bool ligado = processaMsgAtivo();
    NaoProcessaMsg();
    const bool respondeu = ui::pedirTexto(QStringLiteral("Exclusão de cheque"),
                                          QStringLiteral("Entre com o número do cheque que você deseja excluir"),
                                          numero, this);
    if (ligado) ProcessaMsg();
    const QString procurado = numeroDoChequeParaComparar(numero.trimmed().left(15));

    // Every row of that number goes, and exactly their values leave the sum.
    QList<int> linhas;
    Currency removido;
    if (respondeu && !procurado.isEmpty()) {
        for (int r = 1; r < grdCheque->rowCount(); ++r) {
            const QString n = celula(grdCheque, r, COL_CHEQUE);
            if (!temCheque(grdCheque, r) || numeroDoChequeParaComparar(n) != procurado) continue;
            linhas << r;
            removido += valorDaLinha(grdCheque, r).value_or(Currency());
        }
    }
    if (linhas.isEmpty()) {
        caixa(QStringLiteral("Cheque não encontrado!"), QStringLiteral("Informação"),
              static_cast<int>(ui::Icone::Informacao));
        Edit1->setFocus();
        Edit1->selectAll();
        return;
    }
    for (int i = linhas.size() - 1; i >= 0; --i) grdCheque->removeRow(linhas.at(i));
    const Currency soma = lerValor(edtVlDigitado->text()).value_or(Currency()) - removido;
    edtVlDigitado->setText(somaDuasCasas(soma).formatar(2));

    // The sale's tender loses those cheques (the same reading of the number)
    // and exactly their amounts.
    if (caso_ == Caso::Venda && pagamentoComposto) {
        TPagamentoEmCheque& tender = *pagamentoComposto->cheque;
        Currency doTender;
        for (const TCheque* ch : tender.cheques)
            if (numeroDoChequeParaComparar(ch->numeroCheque) == procurado) doTender += ch->valor;
        if (tender.removerCheque(procurado)) tender.valor -= doTender;
    }
    caixa(QStringLiteral("Cheque excluído com sucesso!"), QStringLiteral("Informação"),
          static_cast<int>(ui::Icone::Informacao));
    Edit1->setFocus();
    Edit1->selectAll();
}

// --- confirmation --------------------------------------------------------------------

QList<TCheque> TfrmCheque::chequesDaGrid() const {
    QList<TCheque> cheques;
    for (int r = 1; r < grdCheque->rowCount(); ++r) {
        if (!temCheque(grdCheque, r)) continue;
        const QString numero = celula(grdCheque, r, COL_CHEQUE);
        TCheque ch;
        ch.numeroCheque = numero;
        const QString banco = celula(grdCheque, r, COL_BANCO).trimmed();
        bool ok = false;
        const int cdBanco = banco.toInt(&ok);
        if (!ok) throw Excecao(QStringLiteral("'%1' não é um valor inteiro válido").arg(banco));
        ch.numeroBanco = QString::number(cdBanco);
        const QString data = celula(grdCheque, r, COL_DEPOSITO).trimmed();
        ch.data = QDate::fromString(data, FORMATO_DATA);
        if (!ch.data.isValid()) throw Excecao(QStringLiteral("'%1' não é uma data válida").arg(data));
        ch.agencia = celula(grdCheque, r, COL_AGENCIA);
        ch.numeroConta = celula(grdCheque, r, COL_CONTA);
        ch.compensacao = celula(grdCheque, r, COL_COMP);
        const QString valor = celula(grdCheque, r, COL_VALOR).trimmed();
        const std::optional<Currency> lido = valorDaLinha(grdCheque, r);
        if (!lido) throw Excecao(QStringLiteral("'%1' não é um valor numérico válido").arg(valor));
        if (*lido <= Currency())
            throw Excecao(QStringLiteral("O cheque %1 deve ter um valor maior que zero.").arg(numero));
        ch.valor = *lido;
        ch.observacao = celula(grdCheque, r, COL_OBS);
        ch.CnpjTitular = celula(grdCheque, r, COL_CPFCNPJ);
        ch.nomeTitular = celula(grdCheque, r, COL_TITULAR);
        ch.foneTitular = celula(grdCheque, r, COL_TELEFONE);
        // A row edited into a sheet another row holds would count it twice.
        for (const TCheque& outro : std::as_const(cheques))
            if (mesmaFolhaDeCheque(outro, ch)) throw Excecao(folhaJaInformada(ch));
        cheques << ch;
    }
    return cheques;
}

void TfrmCheque::BtnConfirmarClick() {
    // In doubt, F2 only looks the settlement's cheques up again.
    if (emDuvida_) {
        resolverEmDuvida(db::prazoDaConsulta(conexao_));
        return;
    }
    // The sum as the grid holds it now (cells may have been edited).
    grdChequeExit();
    const Currency solicitado = lerValor(EdtSolicitado->text()).value_or(Currency());
    const Currency digitado = lerValor(edtVlDigitado->text()).value_or(Currency());
    if (solicitado <= Currency()) {
        reject();
        return;
    }

    if (solicitado < digitado) {
        // With the sale's payment the sum is compared with what the cheques
        // may cover (the discount counted, as every tender dialog counts it);
        // a settlement compares it with the amount it asked for. Either way
        // the dialog says why it stays open.
        bool acima = true;
        if (caso_ == Caso::Venda && pagamentoComposto) {
            const TPagamentoComposto& p = *pagamentoComposto;
            acima = digitado > p.restanteParaForma(p.cheque->valor);
        }
        if (acima)
            atencao(QStringLiteral("O somatório dos cheques digitados é MAIOR que o que resta a pagar!"));
        else
            atencao(QStringLiteral("O somatório dos cheques digitados (%1) é maior que o valor a receber em cheques "
                                   "(%2).")
                        .arg(digitado.formatar(2), solicitado.formatar(2)));
        return;
    }

    if (linhasComCheque() == 0) {
        atencao(QStringLiteral("Nenhum cheque foi informado!"));
        reject();
        return;
    }
    // A settlement is already stored with its amount in cheques: the cheques
    // registered are that amount, or none (the settlement then says they
    // were not registered). The sale's tender takes what was typed instead.
    if (caso_ == Caso::Liquidacao && digitado < solicitado) {
        atencao(QStringLiteral("O somatório dos cheques digitados (%1) é menor que o valor da baixa em cheques (%2). "
                               "Informe os cheques que faltam, ou exclua todos para registrá-los depois no cadastro "
                               "de cheques.")
                    .arg(digitado.formatar(2), solicitado.formatar(2)));
        return;
    }

    // Every cheque converted and checked before anything is recorded.
    const QList<TCheque> cheques = chequesDaGrid();

    if (caso_ == Caso::Venda) {
        if (!pagamentoComposto)
            throw Excecao(QStringLiteral("Não há pagamento em andamento para receber os cheques."));
    } else {
        // A key taken in place of the settlement's (the first claimed by a
        // look-up) is kept by the settlement before anything is stored under it.
        if (!levarChave()) {
            caixa(QStringLiteral("Os cheques não foram gravados: não foi possível guardar a chave com que eles "
                                 "seriam gravados no arquivo da baixa. Verifique a pasta do caixa e tente novamente."),
                  QStringLiteral("Erro ao salvar este pedido."), static_cast<int>(ui::Icone::Erro));
            return;
        }
        const QDeadlineTimer prazo = db::prazoDaConsulta(conexao_);
        db::Operacao registrada = liquidacao_.operacao;
        try {
            codigos_ = gravarChequesLiquidacao(conexao_, cheques, liquidacao_, &registrada);
        } catch (const ErroCommitEmDuvida& e) {
            if (liquidacao_.operacao.vazia()) {
                caixa(QStringLiteral("Não foi possível confirmar se os cheques foram gravados. Motivo: ") +
                          e.mensagem(),
                      QStringLiteral("Erro ao salvar este pedido."), static_cast<int>(ui::Icone::Erro));
                return;
            }
            // Stored or not: the look-up tells (never a second write).
            liquidacao_.operacao = registrada;
            emDuvida_ = true;
            avisadoEmDuvida_ = false;
            chequesEmDuvida_ = cheques;
            solicitadoEmDuvida_ = solicitado;
            digitadoEmDuvida_ = digitado;
            resolverEmDuvida(prazo);
            return;
        } catch (const std::exception& e) {
            if (db::operacaoJaGravada(e)) {
                // An earlier attempt of these very cheques took.
                atencao(QStringLiteral("Estes cheques já estavam gravados; nada foi gravado de novo."));
                concluir(cheques, solicitado, digitado);
                return;
            }
            caixa(QStringLiteral("Não foi possível salvar o(s) cheque(s). Motivo: ") + mensagemDe(e),
                  QStringLiteral("Erro ao salvar este pedido."), static_cast<int>(ui::Icone::Erro));
            return;
        }
    }
    concluir(cheques, solicitado, digitado);
}

bool TfrmCheque::levarChave() {
    if (!liquidacao_.guardarChave || liquidacao_.operacao.vazia() || liquidacao_.operacao.chave == chaveGuardada_)
        return true;
    if (!liquidacao_.guardarChave(liquidacao_.operacao)) return false;
    chaveGuardada_ = liquidacao_.operacao.chave;
    return true;
}

void TfrmCheque::closeEvent(QCloseEvent* evento) {
    if (!emDuvida_) {
        TDialogoTender::closeEvent(evento);
        return;
    }
    // Closed now, the settlement would tell them not registered, stored or not.
    evento->ignore();
    protegido([this] { resolverEmDuvida(db::prazoDaConsulta(conexao_)); });
}

QString TfrmCheque::osCheques() const {
    return QStringLiteral("os cheques de R$ ") + solicitadoEmDuvida_.formatar(2) +
           QStringLiteral(" da baixa do cliente ") + QString::number(liquidacao_.cdPessoa);
}

void TfrmCheque::resolverEmDuvida(QDeadlineTimer prazo) {
    const QString foram = QStringLiteral("foram gravados");
    const db::SituacaoOperacao s = consultarEscrita(conexao_, liquidacao_.operacao, prazo);
    if (s == db::SituacaoOperacao::EmDuvida) {
        avisadoEmDuvida_ = true;
        atencao(mensagemEscritaEmDuvida(osCheques(), foram));
        return;
    }
    emDuvida_ = false;
    if (s == db::SituacaoOperacao::NaoGravada) {
        // The next F2 writes the grid under the operation's key (a new one
        // when the look-up claimed the first): handed to the settlement at
        // once, so that a stop before that F2 finds it there (a failure here
        // is met again by that F2).
        levarChave();
        atencao(mensagemEscritaNaoGravada(osCheques(), foram, QStringLiteral("Pressione F2 para gravar novamente."),
                                          MomentoDaEscrita::CommitSemResposta));
        return;
    }
    if (avisadoEmDuvida_) atencao(mensagemPendenteGravada(osCheques(), foram));
    codigos_.clear();
    concluir(chequesEmDuvida_, solicitadoEmDuvida_, digitadoEmDuvida_);
}

void TfrmCheque::concluir(const QList<TCheque>& cheques, Currency solicitado, Currency digitado) {
    TPagamentoComposto* pagamento = nullptr;
    if (caso_ == Caso::Venda) {
        pagamento = pagamentoComposto.get();
    } else {
        pagamentoProprio_ = std::make_unique<TPagamentoComposto>(&conexao_);
        pagamentoProprio_->valor = solicitado;
        pagamento = pagamentoProprio_.get();
    }

    pagamento->cheque->cheques.Clear();
    pagamento->addPagamentoEmCheque(Currency());
    if (digitado > Currency()) {
        pagamento->addPagamentoEmCheque(digitado);
        for (const TCheque& ch : cheques) pagamento->cheque->cheques.Add(std::make_unique<TCheque>(ch));
    }
    accept();
}
