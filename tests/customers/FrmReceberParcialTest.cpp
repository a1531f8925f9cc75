// The settlement window on the test database, driven by keys: the customer
// chosen by code, the instalment list, the selection by value, discount mode
// with and without permission, the tenders of one customer cleared for the
// next, and F2 storing the rows and handing the card part and the receipt on.

#include <gtest/gtest.h>

#include "core/Funcoes.h"
#include "core/FrmVerificarPermissao.h"
#include "core/Permissoes.h"
#include "customers/FrmReceberParcial.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "tests/customers/CenarioBaixa.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/ModuloDeTeste.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace cenario_baixa;

namespace {

// What follows the store, recorded.
struct PosBaixaGravada : IPosBaixa {
    QStringList chamadas;
    void imprimirRecibo(const TResultadoBaixa& r, const TDadosBaixa&, bool quarenta, bool restante) override {
        chamadas << QStringLiteral("recibo %1 %2 %3").arg(r.numeroDoRecibo, quarenta ? "40" : "A4", restante ? "R" : "-");
    }
    bool lancarCartao(Currency valor, const QString& lancamento, int cliente) override {
        chamadas << QStringLiteral("cartao %1 %2 %3").arg(valor.formatar(2), lancamento).arg(cliente);
        return true;
    }
    bool calcularJuros(QWidget*) override {
        chamadas << QStringLiteral("juros");
        return true;
    }
};

class TelaDeBaixa : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        prepararClienteDevedor(conexao());
        conexao().executar(QStringLiteral("insert into Configuracao (cdConfiguracao, ControleBancario, Campo_4) "
                                          "values (1, 0, 'S')"));
        roteiro = std::make_unique<ui::RoteiroAtivo>();
        roteiro->roteiro().responder = [this](const ui::Mensagem& m) {
            if (!respostas.isEmpty() && m.botoes != ui::Botoes::Ok) return respostas.takeFirst();
            return m.padrao;
        };
        roteiro->roteiro().responderTexto = [this](const QString&, const QString&, QString& valor) {
            if (textos.isEmpty()) return false;
            valor = textos.takeFirst();
            return true;
        };
    }
    void TearDown() override {
        form.reset();
        roteiro.reset();
        TesteEmBanco::TearDown();
    }
    TContextoBaixa contexto() {
        TContextoBaixa c;
        c.conexao = &conexao();
        c.permissoes = &permissoes;
        c.posBaixa = &pos;
        c.codigoOperador = QStringLiteral("17");
        c.turno = 2;
        c.caixa = 3;
        c.dataNegocio = DATA_BAIXA;
        c.hoje = [] { return DATA_BAIXA; };
        c.baixaAutomaticaCredito = QStringLiteral("S");
        return c;
    }
    TFrmReceberParcial& abrir(TContextoBaixa c) {
        form = std::make_unique<TFrmReceberParcial>(std::move(c));
        form->show();
        QApplication::setActiveWindow(form.get());
        return *form;
    }
    TFrmReceberParcial& abrir() { return abrir(contexto()); }

    // Leaves the widget: its real focus-out when it holds the focus, else
    // the event alone (the window is not the active one).
    static void sair(QWidget* w) {
        if (w->hasFocus()) {
            w->clearFocus();
            return;
        }
        QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &e);
    }
    static void digitar(QLineEdit* e, const QString& texto) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, texto);
        sair(e);
    }
    void escolherCliente(const QString& codigo) {
        digitar(form->EdtCdCliente, codigo);
    }
    // A key of the form's menu, with the form as the active window (a dialog
    // that closed may have left none).
    void tecla(Qt::Key k) {
        QApplication::setActiveWindow(form.get());
        QTest::keyClick(form.get(), k);
    }
    QStringList marcadas() const {
        QStringList r;
        for (int i = 0; i < form->CheckListBox1->count(); ++i)
            if (form->CheckListBox1->item(i)->checkState() == Qt::Checked) r << form->parcelaDaLinha(i).documento;
        return r;
    }
    void clicarLinha(int linha) {
        QListWidgetItem* item = form->CheckListBox1->item(linha);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    QStringList mostradas() const {
        QStringList t;
        for (const ui::Mensagem& m : roteiro->mostradas()) t << m.texto;
        return t;
    }

    TTabelaPermissoes permissoes;
    PosBaixaGravada pos;
    std::unique_ptr<ui::RoteiroAtivo> roteiro;
    QList<ui::Resposta> respostas;
    QStringList textos;
    std::unique_ptr<TFrmReceberParcial> form;
};

TEST_P(TelaDeBaixa, ClientePeloCodigoListaSuasParcelasEOCredito) {
    TFrmReceberParcial& f = abrir();
    // Only the customer with instalments to settle is offered.
    ASSERT_EQ(f.CbxCliente->count(), 1);
    EXPECT_EQ(f.CbxCliente->itemText(0), QStringLiteral("MARIA DEVEDORA | 5"));
    escolherCliente(QStringLiteral("5"));
    EXPECT_EQ(f.CbxCliente->currentText(), QStringLiteral("MARIA DEVEDORA | 5"));
    ASSERT_EQ(f.CheckListBox1->count(), 3);
    EXPECT_EQ(pegaCampoDelimitado(f.CheckListBox1->item(1)->text(), QStringLiteral("|"), 2), QStringLiteral("100-2/2"));
    EXPECT_EQ(f.EdtTotal->text(), QStringLiteral("150,00"));
    EXPECT_EQ(f.LblCredito->text(), QStringLiteral("45,00"));
    EXPECT_EQ(f.LblListados->text(), QStringLiteral("Listados: 3"));
    EXPECT_EQ(f.EdtCnpjCpf->text(), QStringLiteral("11122233344"));
    EXPECT_EQ(f.EdtEndereco->text(), QStringLiteral("RUA A"));

    // F11 with one launch, then with letters only (all again).
    textos = {QStringLiteral("10a1")};
    tecla(Qt::Key_F11);
    EXPECT_EQ(f.CheckListBox1->count(), 1);
    textos = {QStringLiteral("abc")};
    tecla(Qt::Key_F11);
    EXPECT_EQ(f.CheckListBox1->count(), 3);

    // A code no item holds: empty list, address cleared.
    escolherCliente(QStringLiteral("6"));
    EXPECT_EQ(f.CheckListBox1->count(), 0);
    EXPECT_TRUE(f.EdtEndereco->text().isEmpty());

    // The CPF with punctuation finds the customer; 12 digits do not.
    textos = {QStringLiteral("111.222.333-44")};
    f.SpeedButton1Click();
    EXPECT_EQ(f.EdtCdCliente->text(), QStringLiteral("5"));
    EXPECT_EQ(f.CheckListBox1->count(), 3);
    textos = {QStringLiteral("111222333444")};
    f.SpeedButton1Click();
    EXPECT_EQ(mostradas().last(), QStringLiteral("Cliente não encontrado... Tente novamente!"));
}

TEST_P(TelaDeBaixa, SelecaoPeloValor) {
    struct Caso {
        const char* nome;
        QList<int> cliques;
        const char* valor;
        QStringList marcadas;
        QString selecao;
        int cont;
        bool mensagem;
    };
    const Caso casos[] = {
        {"100 sobre 60, 70 e 20", {}, "100", {QStringLiteral("100-1/2")}, QStringLiteral("60,00"), 0, true},
        {"igual às duas primeiras", {}, "130", {QStringLiteral("100-1/2"), QStringLiteral("100-2/2")},
         QStringLiteral("130,00"), 0, false},
        {"uma marcada e valor menor", {1}, "50", {QStringLiteral("100-2/2")}, QStringLiteral("0,00"), 1, true},
        {"uma marcada e valor maior: a ordem da lista", {1}, "90", {QStringLiteral("100-1/2")},
         QStringLiteral("60,00"), 0, true},
    };
    TFrmReceberParcial& f = abrir();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        escolherCliente(QStringLiteral("5"));
        for (int l : caso.cliques) clicarLinha(l);
        const auto antes = roteiro->mostradas().size();
        digitar(f.EdtBaixa, QString::fromLatin1(caso.valor));
        EXPECT_EQ(marcadas(), caso.marcadas);
        EXPECT_EQ(f.EdtSomaCheque->text(), caso.selecao);
        EXPECT_EQ(f.cont, caso.cont);
        const bool mostrou = roteiro->mostradas().size() > antes &&
                             roteiro->mostradas().back().texto == QStringLiteral("As parcelas foram re-selecionadas!");
        EXPECT_EQ(mostrou, caso.mensagem);
    }
    // More than all instalments: refused, the amount back to 0.
    escolherCliente(QStringLiteral("5"));
    digitar(f.EdtBaixa, QStringLiteral("150,01"));
    EXPECT_EQ(f.EdtBaixa->text(), QStringLiteral("0,00"));
    EXPECT_EQ(mostradas().last(),
              QStringLiteral("O valor da baixa não pode ser maior que o somatório de todas as parcelas."));
}

TEST_P(TelaDeBaixa, MarcacaoPorLancamentoEDestaque) {
    TFrmReceberParcial& f = abrir();
    // F10 with an empty list.
    tecla(Qt::Key_F10);
    EXPECT_EQ(mostradas().last(), QStringLiteral("Não existem lançamentos para esse cliente"));
    escolherCliente(QStringLiteral("5"));
    textos = {QStringLiteral("100")};
    tecla(Qt::Key_F10);
    EXPECT_EQ(marcadas(), (QStringList{QStringLiteral("100-1/2"), QStringLiteral("100-2/2")}));
    EXPECT_EQ(f.EdtBaixa->text(), QStringLiteral("130,00"));
    EXPECT_EQ(mostradas().last(), QStringLiteral("Esse lançamento foi encontrado: 2 vez(es)"));
    // Only the second and the third: they come first, the other is greyed.
    f.Button1Click();
    EXPECT_TRUE(marcadas().isEmpty());
    f.BtnSelecionadasClick();
    EXPECT_EQ(mostradas().last(), QStringLiteral("Selecione pelo menos uma parcela."));
    clicarLinha(1);
    clicarLinha(2);
    f.BtnSelecionadasClick();
    ASSERT_EQ(f.CheckListBox1->count(), 3);
    EXPECT_EQ(marcadas(), (QStringList{QStringLiteral("100-2/2"), QStringLiteral("101-1/1")}));
    EXPECT_EQ(f.parcelaDaLinha(2).documento, QStringLiteral("100-1/2"));
    EXPECT_FALSE(f.CheckListBox1->item(2)->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(f.EdtTotal->text(), QStringLiteral("90,00"));
    EXPECT_EQ(f.EdtSomaCheque->text(), QStringLiteral("90,00"));
    f.BtnMarcarTodasClick();
    EXPECT_EQ(f.EdtBaixa->text(), QStringLiteral("150,00"));
}

TEST_P(TelaDeBaixa, RecebimentosDeUmClienteNaoPassamParaOutro) {
    TFrmReceberParcial& f = abrir();
    escolherCliente(QStringLiteral("5"));
    for (QLineEdit* e : {f.EdtDinheiro, f.EdtCredito, f.EdtBoleto, f.edtCartao, f.edtPix}) digitar(e, QStringLiteral("5"));
    EXPECT_TRUE(f.CbnmBanco->isEnabled());
    f.CbxCliente->setEditText(QStringLiteral("OUTRO"));
    for (QLineEdit* e : {f.EdtDinheiro, f.EdtCredito, f.EdtBoleto, f.edtCartao, f.edtPix})
        EXPECT_EQ(e->text(), QStringLiteral("0,00")) << e->objectName().toStdString();
    EXPECT_FALSE(f.CbnmBanco->isEnabled());
    EXPECT_TRUE(f.EdtCdCliente->text().isEmpty());
}

TEST_P(TelaDeBaixa, EntradasDeValores) {
    TFrmReceberParcial& f = abrir();
    escolherCliente(QStringLiteral("5"));
    // Negative or blank tenders become 0.
    digitar(f.EdtDinheiro, QStringLiteral("-5"));
    EXPECT_EQ(f.EdtDinheiro->text(), QStringLiteral("0,00"));
    f.EdtChequeV->clear();
    sair(f.EdtChequeV);
    EXPECT_EQ(f.EdtChequeV->text(), QStringLiteral("0,00"));
    // Credit above the customer's: the warning, the value stays.
    digitar(f.EdtCredito, QStringLiteral("45,01"));
    EXPECT_EQ(mostradas().last(), QStringLiteral("O valor do crédito digitado é maior que o do cliente!"));
    EXPECT_EQ(f.EdtCredito->text(), QStringLiteral("45,01"));
    // A surcharge with nothing selected.
    digitar(f.EdtAcrescimo, QStringLiteral("3"));
    EXPECT_EQ(mostradas().last(), QStringLiteral("Para lançar um acréscimo é preciso selecionar pelo menos uma parcela!"));
    // The bank: a deposit enables the lists, the account follows the bank.
    digitar(f.EdtDeposito, QStringLiteral("10"));
    ASSERT_TRUE(f.CbnmBanco->isEnabled());
    ASSERT_EQ(f.CbnmBanco->count(), 1);
    EXPECT_EQ(f.CbnmBanco->itemText(0), QStringLiteral("BANCO UM | 1 | 0001"));
    f.CbnmBanco->setCurrentIndex(0);
    f.CbnmBancoChange();
    EXPECT_EQ(f.CbConta->currentText(), QStringLiteral("12345-6 | 3"));
    digitar(f.EdtDeposito, QStringLiteral("0"));
    EXPECT_FALSE(f.CbnmBanco->isEnabled());
    EXPECT_TRUE(f.CbConta->currentText().isEmpty());
    // The interest form with an empty list: the message, nothing opened.
    f.CbxCliente->setEditText(QString());
    f.BtnJurosClick();
    EXPECT_EQ(mostradas().last(), QStringLiteral("O valor dos documentos desse cliente, tem que ser maior que zero."));
    EXPECT_TRUE(pos.chamadas.isEmpty());
}

TEST_P(TelaDeBaixa, DescontoSoComPermissao) {
    // The supervisor dialog reads the users through the data module.
    ModuloDeTeste modulo(banco());
    TContextoBaixa c = contexto();
    c.conexao = &modulo.conexao();
    TFrmReceberParcial& f = abrir(c);
    escolherCliente(QStringLiteral("5"));
    clicarLinha(0);
    clicarLinha(1);
    EXPECT_EQ(f.EdtSomaCheque->text(), QStringLiteral("130,00"));
    // Without code 726 the supervisor is asked; a closed dialog grants nothing.
    bool abriu = false;
    QTimer::singleShot(0, [&abriu] {
        abriu = frmVerificarPermissao != nullptr;
        if (frmVerificarPermissao) frmVerificarPermissao->reject();
    });
    textos = {QStringLiteral("10")};
    tecla(Qt::Key_F8);
    EXPECT_TRUE(abriu);
    EXPECT_FALSE(f.modoDesconto());
    EXPECT_EQ(f.EdtSomaCheque->text(), QStringLiteral("130,00"));

    permissoes.adicionar({QStringLiteral("726"), {}, {}, {}, QStringLiteral("X"), {}, {}});
    textos = {QStringLiteral("10")};
    tecla(Qt::Key_F8);
    EXPECT_TRUE(f.modoDesconto());
    EXPECT_TRUE(f.EdtSomaCheque->isEnabled());
    EXPECT_FALSE(f.EdtAcrescimo->isEnabled());
    EXPECT_EQ(f.EdtSomaCheque->text(), QStringLiteral("117,00"));
    // Above the ticked sum: refused, back to the sum.
    digitar(f.EdtSomaCheque, QStringLiteral("130,01"));
    EXPECT_EQ(f.EdtSomaCheque->text(), QStringLiteral("130,00"));
    EXPECT_EQ(mostradas().last(),
              QStringLiteral("O valor da seleção não pode ser maior que a soma das parcelas selecionadas."));
    // Below it: the discounted amount, stored with the discount spread.
    digitar(f.EdtSomaCheque, QStringLiteral("100"));
    digitar(f.EdtBaixa, QStringLiteral("100"));
    digitar(f.EdtDinheiro, QStringLiteral("100"));
    f.CbImprime->setChecked(false);
    tecla(Qt::Key_F2);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(parcelas(modulo.conexao()).mid(0, 2),
              (QStringList{QStringLiteral("100|100-1/2|46,15|0,00|0,00|13,85|14/12/2026"),
                           QStringLiteral("100|100-2/2|53,85|0,00|0,00|16,15|14/12/2026")}));
    EXPECT_EQ(mostradas().last(), QStringLiteral("Baixa Ok!"));
}

TEST_P(TelaDeBaixa, F2ComDinheiroPixECartao) {
    TFrmReceberParcial& f = abrir();
    escolherCliente(QStringLiteral("5"));
    digitar(f.EdtBaixa, QStringLiteral("100"));
    digitar(f.EdtDinheiro, QStringLiteral("50"));
    digitar(f.edtPix, QStringLiteral("30"));
    digitar(f.edtCartao, QStringLiteral("20"));
    // The partial question: Yes; print: Yes; 40 columns: Yes.
    respostas = {ui::Resposta::Sim, ui::Resposta::Sim, ui::Resposta::Sim};
    tecla(Qt::Key_F2);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(recibos(conexao()), QStringList{QStringLiteral("1|5|7|100,00|14/12/2026|null")});
    EXPECT_EQ(itensDeRecibo(conexao()),
              (QStringList{QStringLiteral("1|100|100-1/2|60,00|01/10/2026|10/11/2026|0,00|0,00|60,00"),
                           QStringLiteral("1|100|100-2/2|40,00|01/10/2026|10/12/2026|0,00|0,00|70,00")}));
    EXPECT_EQ(caixas(conexao()),
              (QStringList{QStringLiteral("100|5|F|17|14/12/2026|1|20,00|C|Cartão|Recebimento de Contas|2|3|null|null"),
                           QStringLiteral("100|5|F|17|14/12/2026|1|30,00|C|Depóst Bancário|Recebimento de Contas|2|3|17|null"),
                           QStringLiteral("100|5|F|17|14/12/2026|1|50,00|C|Dinheiro|Recebimento de Contas|2|3|null|null")}));
    EXPECT_TRUE(movimentos(conexao()).isEmpty());
    EXPECT_EQ(pos.chamadas, (QStringList{QStringLiteral("cartao 20,00 100 5"), QStringLiteral("recibo 1 40 R")}));
    EXPECT_EQ(f.ultimaBaixa().mensagemRestante, QStringLiteral("Quitado parcialmente. Documento: 100- Resta :30,00"));
}

TEST_P(TelaDeBaixa, TentativasQueNaoGravam) {
    TFrmReceberParcial& f = abrir();
    escolherCliente(QStringLiteral("5"));
    clicarLinha(0);
    // Tenders above the amount: Yes puts the excess into the surcharge and
    // stores nothing; the next F2 goes through.
    digitar(f.EdtDinheiro, QStringLiteral("63"));
    respostas = {ui::Resposta::Sim};
    tecla(Qt::Key_F2);
    EXPECT_EQ(f.EdtAcrescimo->text(), QStringLiteral("3,00"));
    EXPECT_TRUE(recibos(conexao()).isEmpty());
    EXPECT_TRUE(f.isVisible());
    // A failure in the store: the message, the form stays, nothing written.
    conexao().executar(QStringLiteral("update Parcela set vlAmortizado = 1 where dsDocumento = '100-1/2'"));
    f.CbImprime->setChecked(false);
    tecla(Qt::Key_F2);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(recibos(conexao()).isEmpty());
    EXPECT_TRUE(mostradas().last().startsWith(QStringLiteral("Não foi possivel salvar os dados!")));
    EXPECT_TRUE(f.BtnConfirmar->isEnabled());
}

TEST_P(TelaDeBaixa, ChequesNaoRegistradosDepoisDaGravacaoSaoAvisados) {
    TContextoBaixa c = contexto();
    Currency pedido;
    c.registrarCheques = [&](QWidget*, Currency valor, const TDadosLiquidacaoCheques& d) {
        pedido = valor;
        EXPECT_EQ(d.cdPessoa, 5);
        return false;
    };
    TFrmReceberParcial& f = abrir(c);
    escolherCliente(QStringLiteral("5"));
    clicarLinha(2);
    digitar(f.EdtChequeV, QStringLiteral("20"));
    f.CbImprime->setChecked(false);
    tecla(Qt::Key_F2);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(pedido, *Currency::deTexto(u"20"));
    EXPECT_EQ(recibos(conexao()).size(), 1);
    EXPECT_TRUE(mostradas().contains(QStringLiteral(
        "A baixa foi gravada (recibo 1), mas os cheques não foram registrados. Registre-os no cadastro de cheques.")));
}

// The card receivable and the receipt come after the commit: whether the
// card form is missing (the default only logs) or fails, the settlement
// stays stored and the form closes.
TEST_P(TelaDeBaixa, CartaoDepoisDaGravacaoNaoDesfazABaixa) {
    struct PosQueFalha : PosBaixaGravada {
        bool lancarCartao(Currency, const QString&, int) override { throw Excecao(QStringLiteral("sem cartão")); }
    };
    struct Caso {
        const char* nome;
        IPosBaixa* pos;
    };
    PosQueFalha falha;
    const Caso casos[] = {{"sem a tela de cartão", nullptr}, {"tela de cartão que falha", &falha}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        conexao().executar(QStringLiteral("delete from IteRecibo"));
        conexao().executar(QStringLiteral("delete from Caixa"));
        conexao().executar(QStringLiteral("update Parcela set vlAmortizado = 0, dtPagamento = null"));
        TContextoBaixa c = contexto();
        c.posBaixa = caso.pos;
        TFrmReceberParcial& f = abrir(c);
        escolherCliente(QStringLiteral("5"));
        clicarLinha(2);
        digitar(f.edtCartao, QStringLiteral("20"));
        f.CbImprime->setChecked(false);
        const auto antes = roteiro->mostradas().size();
        tecla(Qt::Key_F2);
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(caixas(conexao()).size(), 1);
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select dtPagamento from Parcela where dsDocumento = '101-1/1'"), "d"),
                  QStringList{QStringLiteral("14/12/2026")});
        ASSERT_EQ(roteiro->mostradas().size(), antes + 1);
        EXPECT_EQ(roteiro->mostradas().back().texto, QStringLiteral("Baixa Ok!"));
    }
}

INSTANCIAR_EM_CADA_BANCO(TelaDeBaixa);

} // namespace
