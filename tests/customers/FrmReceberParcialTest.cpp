// The settlement window on the test database, driven by keys: the customer
// chosen by code, the instalment list, the selection by value, discount mode
// with and without permission, the tenders of one customer cleared for the
// next, and F2 storing the rows and handing the card part and the receipt on.

#include <gtest/gtest.h>

#include "core/Funcoes.h"
#include "core/FrmVerificarPermissao.h"
#include "core/Permissoes.h"
#include "customers/CdRecJuros.h"
#include "customers/FrmReceberParcial.h"
#include "customers/PosBaixaTelas.h"
#include "customers/RecebimentoCartao.h"
#include "payment/ChequesLiquidacao.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/report/Saida.h"
#include "platform/ui/CampoData.h"
#include "platform/ui/Mensagem.h"
#include "tests/customers/CenarioBaixa.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/CaixaPeloProxy.h"
#include "tests/fixtures/FilhoParaMatar.h"
#include "tests/fixtures/FerramentasPdf.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/printing/ComprovanteTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTableWidget>
#include <QTimer>

#include <functional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FrmReceberParcialTest {

using namespace cenario_baixa;

namespace {

// What follows the store, recorded.
struct PosBaixaGravada : IPosBaixa {
    QStringList chamadas;
    void imprimirRecibo(const TResultadoBaixa& r, const TDadosBaixa&, bool quarenta, bool restante) override {
        chamadas << QStringLiteral("recibo %1 %2 %3").arg(r.numeroDoRecibo, quarenta ? "40" : "A4", restante ? "R" : "-");
    }
    SituacaoRecebivel lancarCartao(Currency valor, const QString& lancamento, int cliente, const QDate&,
                      const db::Operacao&, const std::function<bool(const db::Operacao&)>&) override {
        chamadas << QStringLiteral("cartao %1 %2 %3").arg(valor.formatar(2), lancamento).arg(cliente);
        return SituacaoRecebivel::Gravado;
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
        // The till's folder, its own (the settlement's file sits there while it runs).
        c.pastaDoCaixa = pastaDoCaixa.path();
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
    // Customer 5 chosen; 100,00 to settle in cash 50, PIX 30 and card 20.
    void cemEmDinheiroPixECartao() {
        escolherCliente(QStringLiteral("5"));
        digitar(form->EdtBaixa, QStringLiteral("100"));
        digitar(form->EdtDinheiro, QStringLiteral("50"));
        digitar(form->edtPix, QStringLiteral("30"));
        digitar(form->edtCartao, QStringLiteral("20"));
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

    QTemporaryDir pastaDoCaixa;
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

// A customer whose address row another program never wrote (or removed) is
// offered and settled like any other: by the list, by the code typed and by
// the CPF; the address fields stay empty.
// Sales another program marked 'N' (not cancelled) are settled as ours: the
// customer is offered, with his instalments, their total and his credit.
TEST_P(TelaDeBaixa, VendasMarcadasNaoCanceladasPorOutroPrograma) {
    conexao().executar(QStringLiteral("update Lancto set dsCancelado = 'N' where cdPessoa = 5"));
    TFrmReceberParcial& f = abrir();
    ASSERT_EQ(f.CbxCliente->count(), 1);
    EXPECT_EQ(f.CbxCliente->itemText(0), QStringLiteral("MARIA DEVEDORA | 5"));
    escolherCliente(QStringLiteral("5"));
    EXPECT_EQ(f.CheckListBox1->count(), 3);
    EXPECT_EQ(f.EdtTotal->text(), QStringLiteral("150,00"));
    EXPECT_EQ(f.LblCredito->text(), QStringLiteral("45,00"));
}

// A customer whose address and telephone rows another program wrote (one
// without a street or number first, then two filled ones): listed once, the
// form shows the main address and number, the ones the sale's recipient and
// the printed copies take, on both engines.
TEST_P(TelaDeBaixa, ClienteComVariasLinhasDeEnderecoETelefoneMostraOsPrincipais) {
    conexao().executar(QStringLiteral("delete from Endereco where cdPessoa = 5"));
    conexao().executar(QStringLiteral("delete from Telefone where cdPessoa = 5"));
    for (const char* linha : {"NULL, 'JATIUCA', 'MACEIO', 'AL'", "'RUA DAS FLORES', 'CENTRO', 'CAMPINAS', 'SP'",
                              "'ALAMEDA SANTOS', 'JARDINS', 'SAO PAULO', 'SP'"})
        conexao().executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, dsBairro, dsCidade, dsUF) "
                                          "values (5, %1)").arg(QLatin1String(linha)));
    for (const char* numero : {"NULL", "'98888-7777'", "'3333-1111'"})
        conexao().executar(QStringLiteral("insert into Telefone (cdPessoa, nmTelefone) values (5, %1)")
                               .arg(QLatin1String(numero)));
    TFrmReceberParcial& f = abrir();
    ASSERT_EQ(f.CbxCliente->count(), 1);
    escolherCliente(QStringLiteral("5"));
    EXPECT_EQ(QStringList({f.EdtEndereco->text(), f.EdtBairro->text(), f.Edtcidade->text(), f.CbxEstado->text(),
                           f.EdtTelefone->text()}).join(QLatin1Char('|')),
              QStringLiteral("ALAMEDA SANTOS|JARDINS|SAO PAULO|SP|3333-1111"));
    EXPECT_EQ(f.CheckListBox1->count(), 3);
}

TEST_P(TelaDeBaixa, ClienteSemEnderecoListadoEBaixado) {
    conexao().executar(QStringLiteral("delete from Endereco where cdPessoa = 5"));
    TFrmReceberParcial& f = abrir();
    ASSERT_EQ(f.CbxCliente->count(), 1);
    EXPECT_EQ(f.CbxCliente->itemText(0), QStringLiteral("MARIA DEVEDORA | 5"));
    escolherCliente(QStringLiteral("5"));
    EXPECT_EQ(f.CbxCliente->currentText(), QStringLiteral("MARIA DEVEDORA | 5"));
    EXPECT_EQ(f.CheckListBox1->count(), 3);
    EXPECT_EQ(f.EdtCnpjCpf->text(), QStringLiteral("11122233344"));
    EXPECT_TRUE(f.EdtEndereco->text().isEmpty());
    escolherCliente(QStringLiteral("6"));
    textos = {QStringLiteral("111.222.333-44")};
    f.SpeedButton1Click();
    EXPECT_EQ(f.EdtCdCliente->text(), QStringLiteral("5"));
    EXPECT_EQ(f.CheckListBox1->count(), 3);
    digitar(f.EdtBaixa, QStringLiteral("60"));
    digitar(f.EdtDinheiro, QStringLiteral("60"));
    tecla(Qt::Key_F2);
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select dtPagamento from Parcela where dsDocumento = '100-1/2'"), "d"),
              QStringList{QStringLiteral("14/12/2026")});
}

// The customer's mark (Ser) as another program may write it, in another case
// or with a blank after it: the customer is offered, chosen by the code and
// found by the CPF, with his address; a person of another kind is not.
TEST_P(TelaDeBaixa, MarcaDeClienteDeOutroPrograma) {
    struct Caso {
        const char* ser;
        bool cliente;
    };
    const Caso casos[] = {{"C", true}, {"c", true}, {"C ", true}, {"u", true}, {"U ", true}, {"F", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ser);
        conexao().executar(QStringLiteral("update Pessoa set Ser = '%1' where cdPessoa = 5").arg(QLatin1String(c.ser)));
        TFrmReceberParcial& f = abrir();
        EXPECT_EQ(f.CbxCliente->count(), c.cliente ? 1 : 0);
        escolherCliente(QStringLiteral("5"));
        EXPECT_EQ(f.CbxCliente->currentText(), c.cliente ? QStringLiteral("MARIA DEVEDORA | 5") : QString());
        EXPECT_EQ(f.CheckListBox1->count(), c.cliente ? 3 : 0);
        EXPECT_EQ(f.EdtCnpjCpf->text(), c.cliente ? QStringLiteral("11122233344") : QString());
        EXPECT_EQ(f.EdtEndereco->text(), c.cliente ? QStringLiteral("RUA A") : QString());
        escolherCliente(QStringLiteral("6"));
        textos = {QStringLiteral("111.222.333-44")};
        f.SpeedButton1Click();
        EXPECT_EQ(f.EdtCdCliente->text(), c.cliente ? QStringLiteral("5") : QStringLiteral("6"));
        EXPECT_EQ(f.CheckListBox1->count(), c.cliente ? 3 : 0);
    }
}

// The customer code typed with zeros before it is the same code: «05» finds
// customer 5 (its instalments listed, the field showing 5), as «5» does; a
// code no customer holds still lists nothing. Pasted (Ctrl+V, the field's
// keys take digits only), blanks around it go too, and a text that is no code
// (a sign, a blank inside) finds nobody, as on the other customer screens:
// «+5» found customer 5.
TEST_P(TelaDeBaixa, CodigoDoClienteComZerosAEsquerda) {
    const struct {
        const char* digitado;
        bool colado;
        int parcelas;
    } casos[] = {{"5", false, 3},   {"05", false, 3},  {"0005", false, 3}, {"50", false, 0},
                 {"0", false, 0},   {" 05 ", true, 3}, {"5 ", true, 3},    {"+5", true, 0},
                 {"+05", true, 0},  {"0 5", true, 0},  {"5,0", true, 0}};
    TFrmReceberParcial& f = abrir();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        escolherCliente(QStringLiteral("6"));
        if (c.colado) {
            f.EdtCdCliente->setFocus();
            f.EdtCdCliente->selectAll();
            QGuiApplication::clipboard()->setText(QString::fromLatin1(c.digitado));
            QTest::keyClick(f.EdtCdCliente, Qt::Key_V, Qt::ControlModifier);
            ASSERT_EQ(f.EdtCdCliente->text(), QString::fromLatin1(c.digitado));
            sair(f.EdtCdCliente);
        } else {
            escolherCliente(QString::fromLatin1(c.digitado));
        }
        EXPECT_EQ(f.CheckListBox1->count(), c.parcelas);
        EXPECT_EQ(f.CbxCliente->currentText(), c.parcelas ? QStringLiteral("MARIA DEVEDORA | 5") : QString());
        if (c.parcelas) {
            EXPECT_EQ(f.EdtCdCliente->text(), QStringLiteral("5"));
            EXPECT_EQ(f.EdtCnpjCpf->text(), QStringLiteral("11122233344"));
        }
    }
}

// The customer whose CPF another program stored with its punctuation is
// found by the CPF typed, with or without it.
TEST_P(TelaDeBaixa, ClientePeloCpfGravadoComPontuacao) {
    conexao().executar(QStringLiteral("update P_Fisica set dsCPF = '111.222.333-44' where cdPessoa = 5"));
    TFrmReceberParcial& f = abrir();
    // Blanks too (pasted with one at the end, or typed in groups): the
    // digits are the CPF, never a CNPJ of 14 characters nor nothing.
    for (const QString& digitado : {QStringLiteral("11122233344"), QStringLiteral("111.222.333-44"),
                                    QStringLiteral("111.222.333-44 "), QStringLiteral(" 11122233344"),
                                    QStringLiteral("111 222 333 44")}) {
        SCOPED_TRACE(digitado.toStdString());
        escolherCliente(QStringLiteral("6"));
        roteiro->roteiro().mostradas.clear();
        textos = {digitado};
        f.SpeedButton1Click();
        EXPECT_TRUE(mostradas().isEmpty()) << mostradas().join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(f.EdtCdCliente->text(), QStringLiteral("5"));
        EXPECT_EQ(f.CheckListBox1->count(), 3);
    }
}

// A name holding the list's separator «|» (another program's): the customer
// is still chosen from the list and by the code typed.
TEST_P(TelaDeBaixa, NomeComBarraVerticalEscolhidoPelaListaEPeloCodigo) {
    conexao().executar(QStringLiteral("update Pessoa set nmPessoa = 'MARIA | DEVEDORA' where cdPessoa = 5"));
    TFrmReceberParcial& f = abrir();
    ASSERT_EQ(f.CbxCliente->count(), 1);
    EXPECT_EQ(f.CbxCliente->itemText(0), QStringLiteral("MARIA  DEVEDORA | 5"));
    escolherCliente(QStringLiteral("5"));
    EXPECT_EQ(f.CheckListBox1->count(), 3);
    escolherCliente(QStringLiteral("6"));
    f.CbxCliente->activated(0);   // picked from the list
    EXPECT_EQ(f.EdtCdCliente->text(), QStringLiteral("5"));
    EXPECT_EQ(f.CheckListBox1->count(), 3);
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

// F10: the launch typed with a blank before or after it (pasted, or a key
// too many) is the same launch: its two instalments ticked and told, not
// «encontrado: 0 vez(es)».
TEST_P(TelaDeBaixa, LancamentoDigitadoComEspacosMarcaAsParcelas) {
    TFrmReceberParcial& f = abrir();
    for (const char* digitado : {"100", "100 ", " 100", " 100  "}) {
        SCOPED_TRACE(std::string("'") + digitado + "'");
        escolherCliente(QStringLiteral("6"));
        escolherCliente(QStringLiteral("5"));
        textos = {QString::fromLatin1(digitado)};
        tecla(Qt::Key_F10);
        EXPECT_EQ(marcadas(), (QStringList{QStringLiteral("100-1/2"), QStringLiteral("100-2/2")}));
        EXPECT_EQ(f.EdtBaixa->text(), QStringLiteral("130,00"));
        EXPECT_EQ(mostradas().last(), QStringLiteral("Esse lançamento foi encontrado: 2 vez(es)"));
    }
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

// Instalment 100-1/2 (60,00) settled by another till after this screen
// listed it, in full or in part, while this till pays it in part (25,00) or
// in full: nothing of this one is stored, and the operator is told with the
// figures — the balance listed and the balance now — and the list is read
// again (before, a message without figures sent him to «confira a lista»,
// and the list still showed the 60,00 of before).
TEST_P(TelaDeBaixa, ParcelaBaixadaPorOutroCaixaDitaComOsValores) {
    struct Caso {
        const char* nome;
        const char* outro;      // paid by the other till
        const char* aqui;       // typed here
        QString dito;           // what the message says of 100-1/2
        QStringList listadas;   // the list read again
    };
    const Caso casos[] = {
        {"inteira no outro, em parte aqui", "60", "25",
         QStringLiteral("Parcela 100-1/2: listada com 60,00 em aberto, agora sem saldo em aberto."),
         {QStringLiteral("100-2/2 70,00"), QStringLiteral("101-1/1 20,00")}},
        {"em parte no outro, inteira aqui", "25", "60",
         QStringLiteral("Parcela 100-1/2: listada com 60,00 em aberto, agora 35,00."),
         {QStringLiteral("100-1/2 35,00"), QStringLiteral("100-2/2 70,00"), QStringLiteral("101-1/1 20,00")}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        banco_ = std::make_unique<BancoDeTeste>(GetParam());
        prepararClienteDevedor(conexao());
        TFrmReceberParcial& f = abrir();
        escolherCliente(QStringLiteral("5"));
        clicarLinha(0);
        digitar(f.EdtBaixa, QString::fromLatin1(caso.aqui));
        digitar(f.EdtDinheiro, QString::fromLatin1(caso.aqui));
        ASSERT_EQ(marcadas(), QStringList{QStringLiteral("100-1/2")});
        // The other till, meanwhile.
        TDadosBaixa outro = baixa(conexao(), {QStringLiteral("100-1/2")}, caso.outro);
        outro.recebido.dinheiro = v(caso.outro);
        outro.caixa = 4;
        TBaixaParcelas(conexao()).gravar(outro);
        roteiro->roteiro().mostradas.clear();
        respostas = {ui::Resposta::Sim, ui::Resposta::Sim};   // a partial settlement confirmed
        f.BtnConfirmarClick();
        ASSERT_FALSE(mostradas().isEmpty());
        EXPECT_TRUE(mostradas().last().contains(TBaixaParcelas::mensagemConcorrencia()))
            << mostradas().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(mostradas().last().contains(caso.dito)) << mostradas().last().toStdString();
        QStringList listadas;
        for (int i = 0; i < f.CheckListBox1->count(); ++i)
            listadas << f.parcelaDaLinha(i).documento + QLatin1Char(' ') + f.parcelaDaLinha(i).saldo.formatar(2);
        EXPECT_EQ(listadas, caso.listadas);
        // Only the other till's settlement stored.
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select vlValor from Caixa"), "m"),
                  QStringList{*Currency::deTexto(QString::fromLatin1(caso.outro)) == v("60") ? QStringLiteral("60,00")
                                                                                              : QStringLiteral("25,00")});
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select count(*) from Recibo"), "t"), QStringList{"1"});
        form.reset();
    }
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

// The shop's accounts are registered by the back-office program, which may
// leave the agency with blanks around it, empty or NULL (a digital wallet has
// none). With bank control on, the bank chosen by keys offers its active
// account of that agency whatever the spelling (once: the inactive one of the
// same agency is not offered), and the settlement by transfer stores it.
TEST_P(TelaDeBaixa, AgenciaComBrancosOuNulaDeOutroProgramaOfereceAConta) {
    struct Caso {
        const char* agencia; // nullptr: NULL
        const char* itemDoBanco;
    } casos[] = {
        {"0055", "CAIXA | 104 | 0055"},
        {"0055 ", "CAIXA | 104 | 0055"},
        {" 0055", "CAIXA | 104 | 0055"},
        {nullptr, "CAIXA | 104 | "},
        {"", "CAIXA | 104 | "},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.agencia ? std::string("'") + caso.agencia + "'" : std::string("NULL"));
        form.reset();
        banco_ = std::make_unique<BancoDeTeste>(GetParam());
        prepararClienteDevedor(conexao());
        conexao().executar(QStringLiteral("insert into Configuracao (cdConfiguracao, ControleBancario, Campo_4) "
                                          "values (1, 1, 'S')"));
        conexao().executar(QStringLiteral("insert into Banco (cdBanco, nmBanco) values (104, 'CAIXA')"));
        const QVariant agencia = caso.agencia ? QVariant(QString::fromLatin1(caso.agencia)) : QVariant();
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Conta (cdConta, cdBanco, nrAgencia, nrConta, ativo) values "
                                "(7, 104, :AG, '77777-7', 1)"));
        q.param(QStringLiteral("AG"), agencia);
        q.execSQL();
        q.setSQL(QStringLiteral("insert into Conta (cdConta, cdBanco, nrAgencia, nrConta, ativo) values "
                                "(8, 104, :AG, '88888-8', 0)"));
        q.param(QStringLiteral("AG"), agencia);
        q.execSQL();

        TFrmReceberParcial& f = abrir();
        escolherCliente(QStringLiteral("5"));
        f.CbImprime->setChecked(false);
        digitar(f.EdtBaixa, QStringLiteral("60"));
        digitar(f.edtTransf, QStringLiteral("60"));
        ASSERT_TRUE(f.CbnmBanco->isEnabled());
        QStringList bancos;
        for (int i = 0; i < f.CbnmBanco->count(); ++i) bancos << f.CbnmBanco->itemText(i);
        EXPECT_EQ(bancos, (QStringList{QStringLiteral("BANCO UM | 1 | 0001"), QString::fromLatin1(caso.itemDoBanco)}));
        // BANCO UM, then CAIXA, by the keys.
        f.CbnmBanco->setFocus();
        QTest::keyClick(f.CbnmBanco, Qt::Key_Down);
        QTest::keyClick(f.CbnmBanco, Qt::Key_Down);
        EXPECT_EQ(f.CbnmBanco->currentText(), QString::fromLatin1(caso.itemDoBanco));
        QStringList contas;
        for (int i = 0; i < f.CbConta->count(); ++i) contas << f.CbConta->itemText(i);
        EXPECT_EQ(contas, QStringList{QStringLiteral("77777-7 | 7")});
        respostas = {ui::Resposta::Sim};
        tecla(Qt::Key_F2);
        EXPECT_EQ(f.result(), QDialog::Accepted) << mostradas().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select vlValor, dstPag, cdParticipante from Caixa"), "mtt"),
                  QStringList{QStringLiteral("60,00|18|7")});
    }
}

// An amount typed into a tender as the operator types it: entered by a
// click, or by the keys and Ctrl+A, the 0,00 is replaced, never appended to;
// a text that is no amount is told on leaving, and the field is ready to be
// typed again.
TEST_P(TelaDeBaixa, ValorDigitadoSubstituiOZeroEOIlegivelEDito) {
    TFrmReceberParcial& f = abrir();
    escolherCliente(QStringLiteral("5"));
    struct Caso {
        const char* nome;
        std::function<void(QLineEdit*)> entrar;
        QString digitado;
        QString fica;
        QStringList mensagens;
    };
    const auto clique = [](QLineEdit* e) { QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(4, e->height() / 2)); };
    const auto ctrlA = [](QLineEdit* e) {
        e->setFocus();
        QApplication::processEvents();
        e->deselect();
        e->setCursorPosition(0);
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    };
    const std::vector<Caso> casos = {
        {"clique", clique, QStringLiteral("35,80"), QStringLiteral("35,80"), {}},
        {"Ctrl+A", ctrlA, QStringLiteral("35,80"), QStringLiteral("35,80"), {}},
        {"ilegível", ctrlA, QStringLiteral("35,800,00"), QStringLiteral("0,00"),
         {QStringLiteral("\"35,800,00\" não é um valor. Digite o valor com a vírgula antes dos centavos, como 35,80.")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QApplication::setActiveWindow(&f);
        f.EdtDinheiro->setText(QStringLiteral("0,00"));
        f.EdtObs->setFocus();
        QApplication::processEvents();
        const qsizetype antes = mostradas().size();
        c.entrar(f.EdtDinheiro);
        QApplication::processEvents();
        QTest::keyClicks(f.EdtDinheiro, c.digitado);
        f.EdtObs->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(f.EdtDinheiro->text(), c.fica);
        EXPECT_EQ(mostradas().mid(antes), c.mensagens);
        if (!c.mensagens.isEmpty()) {
            EXPECT_TRUE(f.EdtDinheiro->hasFocus());
            EXPECT_EQ(f.EdtDinheiro->selectedText(), QStringLiteral("0,00"));
        }
    }
}

// An amount typed with places beyond the cent is rounded once, on the typed
// digits: 60,00495 is 60,00, never 60,0050 and then 60,01 (the point key is
// the decimal mark in these fields). Each field shows on leaving what F2
// stores.
TEST_P(TelaDeBaixa, ValorAlemDoCentavoArredondadoUmaVez) {
    TFrmReceberParcial& f = abrir();
    escolherCliente(QStringLiteral("5"));
    struct Caso {
        const char* digitado;
        const char* fica;
    };
    const Caso casos[] = {
        {"60,00495", "60,00"}, {"60.00495", "60,00"}, {"60,00500", "60,01"},
        {"0,0049999", "0,00"}, {"59,9949", "59,99"},  {"35,80", "35,80"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        digitar(f.EdtDinheiro, QString::fromUtf8(c.digitado));
        EXPECT_EQ(f.EdtDinheiro->text(), QString::fromUtf8(c.fica));
    }
    // Stored as shown: 60 to settle, 60,00495 typed in cash and confirmed
    // while the field still has the focus: 60,00 in the till, no surcharge
    // question for a cent that was never typed.
    digitar(f.EdtBaixa, QStringLiteral("60"));
    f.CbImprime->setChecked(false);
    f.EdtDinheiro->setFocus();
    f.EdtDinheiro->selectAll();
    QTest::keyClicks(f.EdtDinheiro, QStringLiteral("60,00495"));
    const qsizetype antes = mostradas().size();
    tecla(Qt::Key_F2);
    EXPECT_EQ(f.result(), QDialog::Accepted) << mostradas().mid(antes).join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(f.EdtAcrescimo->text(), QStringLiteral("0,00"));
    db::Query q(conexao());
    q.setSQL(QStringLiteral("select vlValor from Caixa"));
    q.open();
    QStringList caixa;
    for (; !q.eof(); q.next()) caixa << q.campo(0).asCurrency().formatar(4);
    EXPECT_EQ(caixa, QStringList{QStringLiteral("60,0000")});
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
    // A percentage whose result ends in half a cent: 117,00 x 99,5 % =
    // 116,415, exact, goes up.
    textos = {QStringLiteral("0,5")};
    tecla(Qt::Key_F8);
    EXPECT_EQ(f.EdtSomaCheque->text(), QStringLiteral("116,42"));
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

// The computer's clock apart from the business date (a clock a day ahead, or
// one already in the next year on the shift of 31/12): the settlement date
// the form proposes, at opening and for each customer chosen, is the business
// date, the one the cash rows take and the date question compares with; the
// computer's date is only the fallback without one. A settlement confirmed
// as proposed asks nothing about dates and is paid on the business date.
TEST_P(TelaDeBaixa, DataDaBaixaPropostaEADoNegocioComORelogioDoComputadorAparte) {
    struct Caso {
        const char* nome;
        QDate negocio;
        QDate computador;
    };
    const Caso casos[] = {
        {"relógio um dia à frente", DATA_BAIXA, DATA_BAIXA.addDays(1)},
        {"turno de 31/12 com o relógio no ano seguinte", QDate(2026, 12, 31), QDate(2027, 1, 1)},
        {"relógio atrasado no fim do mês", QDate(2026, 11, 30), QDate(2026, 11, 29)},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        form.reset();
        banco_ = std::make_unique<BancoDeTeste>(GetParam());
        prepararClienteDevedor(conexao());
        roteiro->roteiro().mostradas.clear();
        TContextoBaixa c = contexto();
        c.dataNegocio = caso.negocio;
        const QDate computador = caso.computador;
        c.hoje = [computador] { return computador; };
        TFrmReceberParcial& f = abrir(c);
        const QString dia = caso.negocio.toString(QStringLiteral("dd/MM/yyyy"));
        EXPECT_EQ(f.DtBaixas->date().toString(QStringLiteral("dd/MM/yyyy")), dia);
        escolherCliente(QStringLiteral("5"));
        EXPECT_EQ(f.DtBaixas->date().toString(QStringLiteral("dd/MM/yyyy")), dia);
        f.CbImprime->setChecked(false);
        digitar(f.EdtBaixa, QStringLiteral("60"));
        digitar(f.EdtDinheiro, QStringLiteral("60"));
        tecla(Qt::Key_F2);
        EXPECT_EQ(f.result(), QDialog::Accepted) << mostradas().join(QStringLiteral(" | ")).toStdString();
        for (const QString& m : mostradas())
            EXPECT_FALSE(m.contains(QStringLiteral("A data da baixa e a data atual estão diferentes"))) << m.toStdString();
        EXPECT_EQ(recibos(conexao()), QStringList{QStringLiteral("1|5|7|60,00|%1|null").arg(dia)});
        EXPECT_EQ(parcelas(conexao()).first(), QStringLiteral("100|100-1/2|60,00|0,00|0,00|0,00|%1").arg(dia));
    }
}

// A percentage of discount (F8) that cannot be applied — not a number, with
// the sign typed after it, none or all of the selection, negative — is told,
// and the selection keeps its amount; never dropped without a word, leaving
// the operator to think the discount was given.
TEST_P(TelaDeBaixa, PorcentagemDeDescontoQueNaoSeAplicaEDita) {
    ModuloDeTeste modulo(banco());
    TContextoBaixa c = contexto();
    c.conexao = &modulo.conexao();
    permissoes.adicionar({QStringLiteral("726"), {}, {}, {}, QStringLiteral("X"), {}, {}});
    TFrmReceberParcial& f = abrir(c);
    escolherCliente(QStringLiteral("5"));
    clicarLinha(0);
    clicarLinha(1);
    ASSERT_EQ(f.EdtSomaCheque->text(), QStringLiteral("130,00"));
    const QString recusa = QStringLiteral(
        "Porcentagem de desconto inválida: digite um número maior que 0 e menor que 100, com a vírgula para as "
        "casas. O valor da seleção não foi mudado.");
    for (const char* texto : {"10%", "dez", "1,2,3", "100", "150", "-5"}) {
        SCOPED_TRACE(texto);
        roteiro->roteiro().mostradas.clear();
        textos = {QString::fromUtf8(texto)};
        tecla(Qt::Key_F8);
        EXPECT_TRUE(f.modoDesconto());
        EXPECT_EQ(f.EdtSomaCheque->text(), QStringLiteral("130,00"));
        EXPECT_EQ(mostradas(), QStringList{recusa});
    }
    // Blank: no percentage given, nothing said; one that applies still does.
    for (const auto& [texto, selecao] : {std::pair{"", "130,00"}, std::pair{"10", "117,00"}}) {
        SCOPED_TRACE(texto);
        roteiro->roteiro().mostradas.clear();
        textos = {QString::fromUtf8(texto)};
        tecla(Qt::Key_F8);
        EXPECT_EQ(f.EdtSomaCheque->text(), QString::fromUtf8(selecao));
        EXPECT_TRUE(mostradas().isEmpty()) << mostradas().join(QStringLiteral(" | ")).toStdString();
    }
}

TEST_P(TelaDeBaixa, F2ComDinheiroPixECartao) {
    TFrmReceberParcial& f = abrir();
    cemEmDinheiroPixECartao();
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

// An amount typed with a half cent and confirmed with F2 while its field
// still has the focus is the amount the field shows when left: rounded at
// the cent, halves away from zero; never stored with its half cent (a cash
// row of 59,995, or 59,995 amortised leaving 0,005 open for ever).
TEST_P(TelaDeBaixa, MeioCentavoConfirmadoComF2NoCampoComoAoSairDele) {
    struct Caso {
        const char* nome;
        QLineEdit* TFrmReceberParcial::*campo;
        QLineEdit* TFrmReceberParcial::*outro;
    };
    const Caso casos[] = {
        {"dinheiro", &TFrmReceberParcial::EdtDinheiro, &TFrmReceberParcial::EdtBaixa},
        {"valor para baixa", &TFrmReceberParcial::EdtBaixa, &TFrmReceberParcial::EdtDinheiro},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        banco_ = std::make_unique<BancoDeTeste>(GetParam());
        prepararClienteDevedor(conexao());
        TFrmReceberParcial& f = abrir();
        escolherCliente(QStringLiteral("5"));
        f.CbImprime->setChecked(false);
        digitar(f.*caso.outro, QStringLiteral("60"));
        QLineEdit* campo = f.*caso.campo;
        campo->setFocus();
        campo->selectAll();
        QTest::keyClicks(campo, QStringLiteral("59,995"));
        respostas = {ui::Resposta::Sim};
        tecla(Qt::Key_F2);
        EXPECT_EQ(f.result(), QDialog::Accepted) << mostradas().join(QStringLiteral(" | ")).toStdString();
        // Every stored place, not only the two the screen shows.
        auto quatroCasas = [&](const QString& sql) {
            QStringList r;
            db::Query q(conexao());
            q.setSQL(sql);
            q.open();
            for (; !q.eof(); q.next()) r << q.campo(0).asCurrency().formatar(4);
            return r;
        };
        EXPECT_EQ(quatroCasas(QStringLiteral("select vlValor from Caixa")), QStringList{QStringLiteral("60,0000")});
        EXPECT_EQ(quatroCasas(QStringLiteral("select vlAmortizado from Parcela where dsDocumento = '100-1/2' and "
                                             "dtPagamento is not null")),
                  QStringList{QStringLiteral("60,0000")});
        EXPECT_EQ(quatroCasas(QStringLiteral("select vlpagamento from IteRecibo")), QStringList{QStringLiteral("60,0000")});
        form.reset();
    }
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

// Whether the installation registers cheques is read after the commit: when
// that read failed (the server gone a moment after the COMMIT), the cheques
// step was taken as "not registered here" and passed in silence, the
// settlement stored with 20,00 in cheques and none registered, while the
// card part in the same spot is told. It is told as the cheques left
// unregistered are, with the reason.
TEST_P(TelaDeBaixa, ChequesSemAConfiguracaoDepoisDaGravacaoSaoAvisados) {
    TContextoBaixa c = contexto();
    bool registrou = false;
    c.registrarCheques = [&](QWidget*, Currency, const TDadosLiquidacaoCheques&) {
        registrou = true;
        return true;
    };
    c.antesDoPasso = [&](const QString& passo) {
        if (passo == QStringLiteral("cheques"))
            conexao().executar(QStringLiteral("ALTER TABLE Configuracao RENAME TO ConfiguracaoFora"));
    };
    TFrmReceberParcial& f = abrir(c);
    escolherCliente(QStringLiteral("5"));
    clicarLinha(2);
    digitar(f.EdtChequeV, QStringLiteral("20"));
    f.CbImprime->setChecked(false);
    tecla(Qt::Key_F2);
    conexao().executar(QStringLiteral("ALTER TABLE ConfiguracaoFora RENAME TO Configuracao"));
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_FALSE(registrou);
    EXPECT_EQ(recibos(conexao()).size(), 1);
    const QString aviso = QStringLiteral(
        "A baixa foi gravada (recibo 1), mas os cheques não foram registrados. Registre-os no cadastro de cheques.");
    const QStringList m = mostradas();
    ASSERT_FALSE(m.isEmpty());
    EXPECT_TRUE(m.first().startsWith(aviso + QStringLiteral("\rMotivo: "))) << m.join(u" / ").toStdString();
    EXPECT_TRUE(m.first().contains(QStringLiteral("onfiguracao"), Qt::CaseInsensitive)) << m.first().toStdString();
    EXPECT_EQ(m.last(), QStringLiteral("Baixa Ok!"));
}

// The card receivable and the receipt come after the commit: whether the
// card form is missing (the default only logs) or fails (the operator is
// told the card part is pending), the settlement stays stored and the form
// closes.
TEST_P(TelaDeBaixa, CartaoDepoisDaGravacaoNaoDesfazABaixa) {
    struct PosQueFalha : PosBaixaGravada {
        SituacaoRecebivel lancarCartao(Currency, const QString&, int, const QDate&, const db::Operacao&,
                          const std::function<bool(const db::Operacao&)>&) override {
            throw Excecao(QStringLiteral("sem cartão"));
        }
    };
    struct Caso {
        const char* nome;
        IPosBaixa* pos;
        QStringList mensagens;
    };
    PosQueFalha falha;
    const Caso casos[] = {
        {"tela de cartão que falha",
         &falha,
         {QStringLiteral("A baixa foi gravada (recibo 1), mas o recebimento em cartão de R$ 20,00 não foi lançado e "
                         "ficou pendente. Motivo: sem cartão"),
          QStringLiteral("Baixa Ok!")}},
        {"sem a tela de cartão", nullptr, {QStringLiteral("Baixa Ok!")}}};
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
        EXPECT_EQ(mostradas().mid(static_cast<int>(antes)), caso.mensagens);
    }
}

// A stop of the program between the settlement's COMMIT and each step that
// follows it (before the cheques, after their rows, before the card
// receivable, after it, before the receipt, after it was printed), then the
// next start of the form: what was not done is done then, each row and the
// receipt once, the operator told once; the settlement is concluded and its
// file goes, and a start after that does nothing. The stop is an exception
// no handler catches, thrown where the program would stop. (Before, a stop
// there lost the cheques, the card receivable and the receipt.)
TEST_P(TelaDeBaixa, ParadaEntreOsPassosDepoisDoCommitRetomadaUmaVez) {
    struct ParadaSimulada {};
    enum class Quando { Antes, Depois };
    const struct {
        const char* nome;
        const char* passo;
        Quando quando;
    } casos[] = {
        {"antes dos cheques", "cheques", Quando::Antes},     {"depois dos cheques", "cheques", Quando::Depois},
        {"antes do cartão", "cartao", Quando::Antes},        {"depois do cartão", "cartao", Quando::Depois},
        {"antes do recibo", "recibo", Quando::Antes},        {"depois do recibo", "recibo", Quando::Depois},
    };
    for (const char* sql : {
             "insert into Pessoa (cdPessoa, nmPessoa, Ser, existir, dsAtivo) values (40, 'Rede Adm', 'T', 'J', 'S')",
             "insert into Pessoa (cdPessoa, nmPessoa, Ser, existir, dsAtivo) values (60, 'Visa Loja', 'T', 'J', 'S')",
             "insert into admCartao (cdPessoa, Prioridade) values (40, 1)",
             "insert into Cartao (cdPessoa, nrTaxa, nrTaxa11, nrTaxa12, nrTaxa20, idADM) values (60, 3, 4.5, 5, 2.5, 40)",
         })
        conexao().executar(QString::fromUtf8(sql));
    const auto contar = [this](const char* sql) {
        db::Query q(conexao());
        q.setSQL(QString::fromUtf8(sql));
        q.open();
        return q.campo(0).asInteger();
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (const char* sql : {"delete from IteRecibo", "delete from Recibo", "delete from Caixa", "delete from Cheque",
                                "delete from OperacaoCaixa", "delete from Lancto where cdPessoa = 60",
                                "delete from Parcela where cdPessoa = 60",
                                "update Parcela set vlAmortizado = 0, dtPagamento = null"})
            conexao().executar(QString::fromUtf8(sql));
        QTemporaryDir pasta;
        const QString arquivo = QDir(pasta.path()).filePath(TFrmReceberParcial::nomeArquivoEmDuvida());
        QStringList impressos;
        bool parar = true;
        const QString passo = QString::fromLatin1(caso.passo);
        // The till's steps, real where they write rows: the cheque under
        // its key, the card receivable through its form.
        struct Pos : PosBaixaGravada {
            std::function<SituacaoRecebivel(Currency, const QString&, const db::Operacao&)> cartao;
            std::function<void()> recibo;
            SituacaoRecebivel lancarCartao(Currency valor, const QString& lancamento, int, const QDate&,
                              const db::Operacao& op, const std::function<bool(const db::Operacao&)>&) override {
                return cartao(valor, lancamento, op);
            }
            void imprimirRecibo(const TResultadoBaixa&, const TDadosBaixa&, bool, bool) override { recibo(); }
        } depois;
        const auto pararSe = [&](const char* aqui, Quando quando) {
            if (parar && passo == QLatin1String(aqui) && caso.quando == quando) {
                parar = false;
                throw ParadaSimulada{};
            }
        };
        depois.cartao = [&](Currency valor, const QString& lancamento, const db::Operacao& op) {
            TFrmRecebimentoCartao f(conexao(), valor, lancamento, DATA_BAIXA, QStringLiteral("17"), nullptr,
                                    pasta.path());
            f.usarOperacao(op);
            f.CbxPessoa->setCurrentIndex(0);
            f.CbxTipo->setCurrentIndex(static_cast<int>(TipoCartaoReceber::Debito));
            f.BtnConfirmarClick();
            pararSe("cartao", Quando::Depois);
            return f.situacao();
        };
        depois.recibo = [&] {
            impressos << QStringLiteral("recibo");
            pararSe("recibo", Quando::Depois);
        };
        const auto contexto = [&] {
            TContextoBaixa c = this->contexto();
            c.pastaDoCaixa = pasta.path();
            c.posBaixa = &depois;
            c.registrarCheques = [&](QWidget*, Currency valor, const TDadosLiquidacaoCheques& d) {
                TCheque ch;
                ch.numeroBanco = QStringLiteral("1");
                ch.numeroCheque = QStringLiteral("000123");
                ch.valor = valor;
                ch.data = DATA_BAIXA;
                gravarChequesLiquidacao(conexao(), {ch}, d);
                pararSe("cheques", Quando::Depois);
                return true;
            };
            c.antesDoPasso = [&](const QString& p) {
                if (p == QLatin1String("cheques")) pararSe("cheques", Quando::Antes);
                if (p == QLatin1String("cartao")) pararSe("cartao", Quando::Antes);
                if (p == QLatin1String("recibo")) pararSe("recibo", Quando::Antes);
            };
            return c;
        };

        // 60,00 of customer 5: 20,00 in cash, 20,00 in a cheque, 20,00 by card;
        // the receipt asked for (print: yes, 40 columns: yes).
        TFrmReceberParcial& f = abrir(contexto());
        escolherCliente(QStringLiteral("5"));
        digitar(f.EdtBaixa, QStringLiteral("60"));
        digitar(f.EdtDinheiro, QStringLiteral("20"));
        digitar(f.EdtChequeV, QStringLiteral("20"));
        digitar(f.edtCartao, QStringLiteral("20"));
        f.CbImprime->setChecked(true);
        roteiro->roteiro().mostradas.clear();
        respostas = {ui::Resposta::Sim, ui::Resposta::Sim, ui::Resposta::Sim, ui::Resposta::Sim};
        EXPECT_THROW(f.BtnConfirmarClick(), ParadaSimulada);
        ASSERT_FALSE(parar) << "não parou";
        EXPECT_EQ(contar("select count(*) from Recibo"), 1);
        ASSERT_TRUE(QFile::exists(arquivo));
        // The program stops: the form goes as it is.
        form.reset();

        // The next start of the form finishes it, and says so once.
        roteiro->roteiro().mostradas.clear();
        respostas = {ui::Resposta::Sim, ui::Resposta::Sim};
        abrir(contexto());
        // Told once, when something was left to do (after the receipt only
        // the conclusion was), and never that it was not stored.
        const bool faltava = !(passo == QLatin1String("recibo") && caso.quando == Quando::Depois);
        QStringList retomadas;
        for (const ui::Mensagem& m : roteiro->mostradas()) {
            if (m.texto.contains(QStringLiteral("o programa parou"))) retomadas << m.texto;
            EXPECT_FALSE(m.texto.contains(QStringLiteral("não foi gravad")) ||
                         m.texto.contains(QStringLiteral("Não foi possível")))
                << m.texto.toStdString();
        }
        ASSERT_EQ(retomadas.size(), faltava ? 1 : 0) << mostradas().join(QStringLiteral(" / ")).toStdString();
        // What was done before the stop is not named again.
        const QString agora = caso.quando == Quando::Antes ? passo : QString();
        const QStringList feitoAgora =
            passo == QLatin1String("cheques")
                ? (agora.isEmpty() ? QStringList{QStringLiteral("o lançamento do cartão e o recibo")}
                                   : QStringList{QStringLiteral("o registro dos cheques, o lançamento do cartão e o recibo")})
            : passo == QLatin1String("cartao")
                ? (agora.isEmpty() ? QStringList{QStringLiteral("o recibo")}
                                   : QStringList{QStringLiteral("o lançamento do cartão e o recibo")})
                : QStringList{QStringLiteral("o recibo")};
        if (faltava) {
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^A baixa de R\\$ 60,00 do cliente 5 \\(recibo \\d+\\) foi "
                                                          "gravada, mas o programa parou antes de terminar o que vem "
                                                          "depois; feito agora: ") +
                                           QRegularExpression::escape(feitoAgora.first()) + QStringLiteral("\\.$"))
                            .match(retomadas[0])
                            .hasMatch())
                << retomadas[0].toStdString();
        }
        EXPECT_EQ(contar("select count(*) from Recibo"), 1);
        EXPECT_EQ(contar("select count(*) from Cheque where vlCheque = 20"), 1);
        EXPECT_EQ(contar("select count(*) from Lancto where dsStatus = 'B' and cdPessoa = 60"), 1);
        EXPECT_EQ(impressos, QStringList{QStringLiteral("recibo")});
        EXPECT_EQ(contar("select count(*) from OperacaoCaixa where dsTipo = 'BAIXA' and dtConcluida is not null"), 1);
        EXPECT_FALSE(QFile::exists(arquivo));
        form.reset();

        // A start after that finds nothing to do.
        roteiro->roteiro().mostradas.clear();
        abrir(contexto());
        EXPECT_TRUE(roteiro->mostradas().empty());
        EXPECT_EQ(contar("select count(*) from Cheque"), 1);
        EXPECT_EQ(contar("select count(*) from Lancto where dsStatus = 'B' and cdPessoa = 60"), 1);
        EXPECT_EQ(impressos.size(), 1);
        form.reset();
    }
}

// --- a real kill between the settlement's COMMIT and each step after it ------------------

// The till's steps after the settlement, real where they write rows (the
// cheque under its key, the card receivable through its form), the receipt
// recorded as a line of a file in the till's folder (so that what a killed
// process printed still counts); `ponto` runs at each named moment
// ("confirmacao": the COMMIT answered, before the file says so;
// "antes:<passo>", "depois:<passo>"; "impressao": the receipt marked, before
// it prints).
struct PassosReaisDaBaixa : PosBaixaGravada {
    db::Conexao* conexao = nullptr;
    QString pasta;
    std::function<void(const QString&)> ponto = [](const QString&) {};

    QString arquivoDeImpressos() const { return QDir(pasta).filePath(QStringLiteral("impressos.txt")); }
    int impressos() const {
        QFile f(arquivoDeImpressos());
        return f.open(QIODevice::ReadOnly) ? static_cast<int>(f.readAll().count('\n')) : 0;
    }
    SituacaoRecebivel lancarCartao(Currency valor, const QString& lancamento, int, const QDate&, const db::Operacao& op,
                      const std::function<bool(const db::Operacao&)>& guardarChave) override {
        TFrmRecebimentoCartao f(*conexao, valor, lancamento, DATA_BAIXA, QStringLiteral("17"), nullptr, pasta);
        f.usarOperacao(op, guardarChave);
        f.CbxPessoa->setCurrentIndex(0);
        f.CbxTipo->setCurrentIndex(static_cast<int>(TipoCartaoReceber::Debito));
        f.BtnConfirmarClick();
        ponto(QStringLiteral("depois:cartao"));
        return f.situacao();
    }
    void imprimirRecibo(const TResultadoBaixa& r, const TDadosBaixa&, bool, bool) override {
        ponto(QStringLiteral("impressao"));
        QFile f(arquivoDeImpressos());
        if (f.open(QIODevice::Append)) f.write("recibo " + r.numeroDoRecibo.toUtf8() + '\n');
        f.close();
        ponto(QStringLiteral("depois:recibo"));
    }
    TContextoBaixa contexto(TContextoBaixa c) {
        c.conexao = conexao;
        c.pastaDoCaixa = pasta;
        c.posBaixa = this;
        c.registrarCheques = [this](QWidget*, Currency valor, const TDadosLiquidacaoCheques& d) {
            TCheque ch;
            ch.numeroBanco = QStringLiteral("1");
            ch.numeroCheque = QStringLiteral("000123");
            ch.valor = valor;
            ch.data = DATA_BAIXA;
            gravarChequesLiquidacao(*conexao, {ch}, d);
            ponto(QStringLiteral("depois:cheques"));
            return true;
        };
        c.antesDoPasso = [this](const QString& p) {
            ponto(p == QLatin1String("confirmacao") ? p : QStringLiteral("antes:") + p);
        };
        return c;
    }
};

const char* const FILHO_BAIXA_BANCO = "KELV_TESTE_BAIXA_BANCO";
const char* const FILHO_BAIXA_PASTA = "KELV_TESTE_BAIXA_PASTA";
const char* const FILHO_BAIXA_PONTO = "KELV_TESTE_BAIXA_PONTO";
const QByteArray SINAL_BAIXA_PAROU("KELV_BAIXA_PAROU_EM ");

// The card administrator and card the settlement's card part is stored on.
void prepararCartaoDaBaixa(db::Conexao& c) {
    for (const char* sql : {
             "insert into Pessoa (cdPessoa, nmPessoa, Ser, existir, dsAtivo) values (40, 'Rede Adm', 'T', 'J', 'S')",
             "insert into Pessoa (cdPessoa, nmPessoa, Ser, existir, dsAtivo) values (60, 'Visa Loja', 'T', 'J', 'S')",
             "insert into admCartao (cdPessoa, Prioridade) values (40, 1)",
             "insert into Cartao (cdPessoa, nrTaxa, nrTaxa11, nrTaxa12, nrTaxa20, idADM) values (60, 3, 4.5, 5, 2.5, 40)",
         })
        c.executar(QString::fromUtf8(sql));
}

} // namespace

// The child of the test below (this program run again): 60,00 of customer 5
// in cash, a cheque and a card, F2, the receipt asked for; at the moment
// named in its environment it says so on its output and waits to be killed.
// Without that environment it is skipped.
TEST(TelaDeBaixaFilho, GravaAteOPontoEEsperaSerMorta) {
    const QString banco = qEnvironmentVariable(FILHO_BAIXA_BANCO);
    if (banco.isEmpty()) GTEST_SKIP() << "só como processo filho";
    const QString ponto = qEnvironmentVariable(FILHO_BAIXA_PONTO);
    db::Conexao c(QStringLiteral("Filho"));
    c.definirStringConexao(banco);
    c.abrir();
    ui::RoteiroAtivo roteiro;
    roteiro.roteiro().responder = [](const ui::Mensagem& m) {
        return m.botoes == ui::Botoes::Ok ? m.padrao : ui::Resposta::Sim;
    };
    PassosReaisDaBaixa passos;
    passos.conexao = &c;
    passos.pasta = qEnvironmentVariable(FILHO_BAIXA_PASTA);
    passos.ponto = [&](const QString& aqui) {
        if (aqui == ponto) esperarSerMorto(SINAL_BAIXA_PAROU, aqui);
    };
    TTabelaPermissoes permissoes;
    TContextoBaixa ctx;
    ctx.permissoes = &permissoes;
    ctx.codigoOperador = QStringLiteral("17");
    ctx.turno = 2;
    ctx.caixa = 3;
    ctx.dataNegocio = DATA_BAIXA;
    ctx.hoje = [] { return DATA_BAIXA; };
    ctx.baixaAutomaticaCredito = QStringLiteral("S");
    TFrmReceberParcial f(passos.contexto(ctx));
    f.show();
    const auto digitar = [](QLineEdit* e, const QString& texto) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, texto);
        QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(e, &saida);
    };
    digitar(f.EdtCdCliente, QStringLiteral("5"));
    digitar(f.EdtBaixa, QStringLiteral("60"));
    digitar(f.EdtDinheiro, QStringLiteral("20"));
    digitar(f.EdtChequeV, QStringLiteral("20"));
    digitar(f.edtCartao, QStringLiteral("20"));
    f.CbImprime->setChecked(true);
    f.BtnConfirmarClick();
    ADD_FAILURE() << "a baixa terminou sem chegar a " << ponto.toStdString();
}

namespace {

// The program killed (SIGKILL: nothing unwinds, no handler runs) between the
// settlement's COMMIT and each step that follows it, then the form started
// again on the same folder: the settlement, the cheque and the card
// receivable stored once, the receipt printed at most once (once when the
// kill came before it was marked), the operation concluded and its file
// gone; the start says once what it finished; a start after that does
// nothing.
TEST_P(TelaDeBaixa, ProcessoMortoEntreOsPassosDepoisDoCommitRetomadoUmaVez) {
    prepararCartaoDaBaixa(conexao());
    const struct {
        const char* ponto;
        int impressos;           // receipts printed in all
        const char* feitoAgora;  // told at the next start; empty: nothing told
    } casos[] = {
        {"confirmacao", 1,
         "que estava sem confirmação, foi gravada; feito agora: o registro dos cheques, o lançamento do cartão e o "
         "recibo."},
        {"antes:cheques", 1, "feito agora: o registro dos cheques, o lançamento do cartão e o recibo."},
        {"depois:cheques", 1, "feito agora: o lançamento do cartão e o recibo."},
        {"antes:cartao", 1, "feito agora: o lançamento do cartão e o recibo."},
        {"depois:cartao", 1, "feito agora: o recibo."},
        {"antes:recibo", 1, "feito agora: o recibo."},
        {"impressao", 0, ""},
        {"depois:recibo", 1, ""},
    };
    const auto contar = [this](const char* sql) {
        db::Query q(conexao());
        q.setSQL(QString::fromUtf8(sql));
        q.open();
        return q.campo(0).asInteger();
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.ponto);
        for (const char* sql : {"delete from IteRecibo", "delete from Recibo", "delete from Caixa", "delete from Cheque",
                                "delete from OperacaoCaixa", "delete from Lancto where cdPessoa = 60",
                                "delete from Parcela where cdPessoa = 60",
                                "update Parcela set vlAmortizado = 0, dtPagamento = null"})
            conexao().executar(QString::fromUtf8(sql));
        QTemporaryDir pasta;
        const QString arquivo = QDir(pasta.path()).filePath(TFrmReceberParcial::nomeArquivoEmDuvida());

        FilhoParaMatar filho;
        ASSERT_NO_FATAL_FAILURE(filho.matarNoPonto(QStringLiteral("TelaDeBaixaFilho.GravaAteOPontoEEsperaSerMorta"),
                                                   {{FILHO_BAIXA_BANCO, banco().stringConexao()},
                                                    {FILHO_BAIXA_PASTA, pasta.path()},
                                                    {FILHO_BAIXA_PONTO, QString::fromLatin1(caso.ponto)}},
                                                   SINAL_BAIXA_PAROU, QString::fromLatin1(caso.ponto)));
        EXPECT_EQ(contar("select count(*) from Recibo"), 1);
        ASSERT_TRUE(QFile::exists(arquivo));

        // The next start of the form on the same folder.
        PassosReaisDaBaixa passos;
        passos.conexao = &conexao();
        passos.pasta = pasta.path();
        roteiro->roteiro().mostradas.clear();
        respostas = {ui::Resposta::Sim, ui::Resposta::Sim};
        abrir(passos.contexto(contexto()));
        QStringList retomadas;
        for (const ui::Mensagem& m : roteiro->mostradas()) {
            if (m.texto.contains(QStringLiteral("o programa parou")) || m.texto.contains(QStringLiteral("sem confirmação")))
                retomadas << m.texto;
            EXPECT_FALSE(m.texto.contains(QStringLiteral("não foi gravad")) ||
                         m.texto.contains(QStringLiteral("Não foi possível")))
                << m.texto.toStdString();
        }
        const QString feitoAgora = QString::fromUtf8(caso.feitoAgora);
        if (feitoAgora.isEmpty()) {
            EXPECT_TRUE(retomadas.isEmpty()) << retomadas.join(QStringLiteral(" / ")).toStdString();
        } else {
            ASSERT_EQ(retomadas.size(), 1) << mostradas().join(QStringLiteral(" / ")).toStdString();
            EXPECT_TRUE(retomadas[0].startsWith(QStringLiteral("A baixa de R$ 60,00 do cliente 5 (recibo ")))
                << retomadas[0].toStdString();
            EXPECT_TRUE(retomadas[0].contains(feitoAgora)) << retomadas[0].toStdString();
        }
        EXPECT_EQ(contar("select count(*) from Recibo"), 1);
        EXPECT_EQ(contar("select count(*) from Caixa where dsExtenso = 'Dinheiro'"), 1);
        EXPECT_EQ(contar("select count(*) from Cheque where vlCheque = 20"), 1);
        EXPECT_EQ(contar("select count(*) from Lancto where dsStatus = 'B' and cdPessoa = 60"), 1);
        EXPECT_EQ(passos.impressos(), caso.impressos);
        EXPECT_EQ(contar("select count(*) from OperacaoCaixa where dsTipo = 'BAIXA' and dtConcluida is not null"), 1);
        EXPECT_FALSE(QFile::exists(arquivo));
        form.reset();

        // A start after that finds nothing to do.
        roteiro->roteiro().mostradas.clear();
        abrir(passos.contexto(contexto()));
        EXPECT_TRUE(roteiro->mostradas().empty()) << mostradas().join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(contar("select count(*) from Cheque"), 1);
        EXPECT_EQ(contar("select count(*) from Lancto where dsStatus = 'B' and cdPessoa = 60"), 1);
        EXPECT_EQ(passos.impressos(), caso.impressos);
        form.reset();
    }
}

namespace {

// The card part through the real card form, run as the settlement runs it
// (modal) and driven by keys: `teclas` once it shows.
struct CartaoDaBaixaPelasTeclas : PassosReaisDaBaixa {
    std::function<void(TFrmRecebimentoCartao&)> teclas;
    SituacaoRecebivel lancarCartao(Currency valor, const QString& lancamento, int, const QDate&, const db::Operacao& op,
                      const std::function<bool(const db::Operacao&)>& guardarChave) override {
        TFrmRecebimentoCartao f(*conexao, valor, lancamento, DATA_BAIXA, QStringLiteral("17"), nullptr, pasta);
        f.usarOperacao(op, guardarChave);
        QTimer::singleShot(0, &f, [&] {
            QApplication::setActiveWindow(&f);
            teclas(f);
        });
        f.exec();
        return f.situacao();
    }
};

} // namespace

// A settlement stopped before its card part, resumed at the next start of
// the form, with the card form left (Esc), failing (F2 with no card type,
// then Esc) or stored (the type chosen by arrows, F2): what the operator
// reads last of the card is what became of it. A card left is never told as
// "feito agora"; it is told as pending, after the card form closed.
TEST_P(TelaDeBaixa, RetomadaDizOCartaoComoFicouDepoisDoFormulario) {
    prepararCartaoDaBaixa(conexao());
    const auto esc = [](TFrmRecebimentoCartao& f) { QTest::keyClick(&f, Qt::Key_Escape); };
    const auto semTipo = [](TFrmRecebimentoCartao& f) {
        QTest::keyClick(&f, Qt::Key_F2);
        QTest::keyClick(&f, Qt::Key_Escape);
    };
    const auto debito = [](TFrmRecebimentoCartao& f) {
        f.CbxPessoa->setFocus();
        QTest::keyClick(f.CbxPessoa, Qt::Key_Down);
        f.CbxTipo->setFocus();
        QTest::keyClick(f.CbxTipo, Qt::Key_Down);
        QTest::keyClick(f.CbxTipo, Qt::Key_Down);
        QTest::keyClick(&f, Qt::Key_F2);
    };
    const struct {
        const char* nome;
        const char* ponto;
        std::function<void(TFrmRecebimentoCartao&)> teclas;
        int recebiveis;
        const char* dito;   // the end of the resume message
        const char* campo4 = "S";   // whether the installation registers cheques, at the next start
        int cheques = 1;
    } casos[] = {
        {"deixado", "antes:cartao", esc, 0,
         "feito agora: o recibo; ficou pendente: o lançamento do cartão de R$ 20,00."},
        {"falhou e deixado", "antes:cartao", semTipo, 0,
         "feito agora: o recibo; ficou pendente: o lançamento do cartão de R$ 20,00."},
        {"deixado, sem confirmação", "confirmacao", esc, 0,
         "que estava sem confirmação, foi gravada; feito agora: o registro dos cheques e o recibo; ficou pendente: "
         "o lançamento do cartão de R$ 20,00."},
        {"lançado", "antes:cartao", debito, 1, "feito agora: o lançamento do cartão e o recibo."},
        // An installation that does not register cheques registers none:
        // nothing of them is told as done.
        {"cheques não registrados pela instalação", "antes:cheques", debito, 1,
         "feito agora: o lançamento do cartão e o recibo.", "N", 0},
    };
    const auto contar = [this](const char* sql) {
        db::Query q(conexao());
        q.setSQL(QString::fromUtf8(sql));
        q.open();
        return q.campo(0).asInteger();
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (const char* sql : {"delete from IteRecibo", "delete from Recibo", "delete from Caixa", "delete from Cheque",
                                "delete from OperacaoCaixa", "delete from Lancto where cdPessoa = 60",
                                "delete from Parcela where cdPessoa = 60",
                                "update Parcela set vlAmortizado = 0, dtPagamento = null"})
            conexao().executar(QString::fromUtf8(sql));
        QTemporaryDir pasta;
        const QString arquivo = QDir(pasta.path()).filePath(TFrmReceberParcial::nomeArquivoEmDuvida());
        FilhoParaMatar filho;
        ASSERT_NO_FATAL_FAILURE(filho.matarNoPonto(QStringLiteral("TelaDeBaixaFilho.GravaAteOPontoEEsperaSerMorta"),
                                                   {{FILHO_BAIXA_BANCO, banco().stringConexao()},
                                                    {FILHO_BAIXA_PASTA, pasta.path()},
                                                    {FILHO_BAIXA_PONTO, QString::fromLatin1(caso.ponto)}},
                                                   SINAL_BAIXA_PAROU, QString::fromLatin1(caso.ponto)));
        ASSERT_TRUE(QFile::exists(arquivo));
        conexao().executar(QStringLiteral("update Configuracao set Campo_4 = '%1'").arg(QString::fromLatin1(caso.campo4)));

        CartaoDaBaixaPelasTeclas passos;
        passos.conexao = &conexao();
        passos.pasta = pasta.path();
        passos.teclas = caso.teclas;
        roteiro->roteiro().mostradas.clear();
        respostas = {ui::Resposta::Sim, ui::Resposta::Sim, ui::Resposta::Sim};
        abrir(passos.contexto(contexto()));
        const QStringList textos = mostradas();
        int retomada = -1;
        int ultimaDoCartao = -1;
        for (int i = 0; i < textos.size(); ++i) {
            if (textos[i].contains(QStringLiteral("o programa parou")) ||
                textos[i].contains(QStringLiteral("sem confirmação"))) {
                EXPECT_EQ(retomada, -1) << textos.join(QStringLiteral(" / ")).toStdString();
                retomada = i;
            }
            if (textos[i].contains(QStringLiteral("cartão"))) ultimaDoCartao = i;
        }
        ASSERT_GE(retomada, 0) << textos.join(QStringLiteral(" / ")).toStdString();
        EXPECT_TRUE(textos[retomada].startsWith(QStringLiteral("A baixa de R$ 60,00 do cliente 5 (recibo ")))
            << textos[retomada].toStdString();
        EXPECT_TRUE(textos[retomada].endsWith(QString::fromUtf8(caso.dito))) << textos[retomada].toStdString();
        // Nothing said of the card after the message that tells what became of it.
        EXPECT_EQ(ultimaDoCartao, retomada) << textos.join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(contar("select count(*) from Lancto where cdPessoa = 60"), caso.recebiveis);
        EXPECT_EQ(contar("select count(*) from Cheque where vlCheque = 20"), caso.cheques);
        EXPECT_EQ(passos.impressos(), 1);
        EXPECT_EQ(contar("select count(*) from OperacaoCaixa where dsTipo = 'BAIXA' and dtConcluida is not null"), 1);
        EXPECT_FALSE(QFile::exists(arquivo));
        form.reset();
        conexao().executar(QStringLiteral("update Configuracao set Campo_4 = 'S'"));
    }
}

// The program killed after the settlement's file is written and before its
// COMMIT: nothing of it is stored (the engine rolls the open transaction
// back), and the next start of the form says so once, leaves nothing to
// finish and forgets the file; a start after that says nothing.
TEST_P(TelaDeBaixa, ProcessoMortoAntesDoCommitNadaGravadoEDito) {
    prepararCartaoDaBaixa(conexao());
    const auto contar = [this](const char* sql) {
        db::Query q(conexao());
        q.setSQL(QString::fromUtf8(sql));
        q.open();
        return q.campo(0).asInteger();
    };
    for (const char* sql : {"delete from IteRecibo", "delete from Recibo", "delete from Caixa", "delete from Cheque",
                            "delete from OperacaoCaixa", "delete from Lancto where cdPessoa = 60",
                            "delete from Parcela where cdPessoa = 60",
                            "update Parcela set vlAmortizado = 0, dtPagamento = null"})
        conexao().executar(QString::fromUtf8(sql));
    QTemporaryDir pasta;
    const QString arquivo = QDir(pasta.path()).filePath(TFrmReceberParcial::nomeArquivoEmDuvida());
    FilhoParaMatar filho;
    ASSERT_NO_FATAL_FAILURE(filho.matarNoPonto(QStringLiteral("TelaDeBaixaFilho.GravaAteOPontoEEsperaSerMorta"),
                                               {{FILHO_BAIXA_BANCO, banco().stringConexao()},
                                                {FILHO_BAIXA_PASTA, pasta.path()},
                                                {FILHO_BAIXA_PONTO, QStringLiteral("antes:commit")}},
                                               SINAL_BAIXA_PAROU, QStringLiteral("antes:commit")));
    ASSERT_TRUE(QFile::exists(arquivo));
    const auto nadaGravado = [&] {
        EXPECT_EQ(contar("select count(*) from Recibo"), 0);
        EXPECT_EQ(contar("select count(*) from IteRecibo"), 0);
        EXPECT_EQ(contar("select count(*) from Caixa"), 0);
        EXPECT_EQ(contar("select count(*) from Cheque"), 0);
        EXPECT_EQ(contar("select count(*) from Lancto where dsStatus = 'B'"), 0);
        EXPECT_EQ(contar("select count(*) from Parcela where dtPagamento is not null or vlAmortizado <> 0"), 0);
        EXPECT_EQ(contar("select count(*) from OperacaoCaixa"), 0);
    };
    nadaGravado();

    PassosReaisDaBaixa passos;
    passos.conexao = &conexao();
    passos.pasta = pasta.path();
    roteiro->roteiro().mostradas.clear();
    abrir(passos.contexto(contexto()));
    const QStringList ditas = mostradas();
    ASSERT_EQ(ditas.size(), 1) << ditas.join(QStringLiteral(" / ")).toStdString();
    // The connection never fell: the program stopped.
    EXPECT_TRUE(ditas[0].startsWith(QStringLiteral("O programa parou antes de a gravação ser confirmada, e a baixa de "
                                                   "R$ 60,00 do cliente 5 não foi gravada")))
        << ditas[0].toStdString();
    EXPECT_TRUE(ditas[0].endsWith(QStringLiteral("Faça a baixa de novo."))) << ditas[0].toStdString();
    EXPECT_EQ(passos.impressos(), 0);
    EXPECT_FALSE(QFile::exists(arquivo));
    nadaGravado();
    form.reset();

    roteiro->roteiro().mostradas.clear();
    abrir(passos.contexto(contexto()));
    EXPECT_TRUE(roteiro->mostradas().empty()) << mostradas().join(QStringLiteral(" / ")).toStdString();
    form.reset();
}

INSTANCIAR_EM_CADA_BANCO(TelaDeBaixa);

// --- the settlement with what follows it at the till --------------------------------------

// The settlement window with the till's own after-store steps: the card
// receivable form of the card part and the receipt on the shop's printer
// (the receipt tests' shop: operator 7 JOANA, business date 09/03/2024).
// Card administrator 30 holds the card 31 "VISA LOJA" (4,5 % on store
// instalments).
class BaixaNoCaixa : public TelaDeBaixa, public ComprovanteBase {
protected:
    void SetUp() override {
        TelaDeBaixa::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The shift of the settlement's business day.
        turno.dataServidor = DATA_BAIXA.toString(QStringLiteral("dd/MM/yyyy"));
        prepararCartoes();
    }
    // A fresh database with the same rows, for one more case of a table.
    void novoBanco() {
        form.reset();
        depois.reset();
        banco_ = std::make_unique<BancoDeTeste>(GetParam());
        prepararClienteDevedor(conexao());
        conexao().executar(QStringLiteral("insert into Configuracao (cdConfiguracao, ControleBancario, Campo_4) "
                                          "values (1, 0, 'S')"));
        prepararCartoes();
    }
    void prepararCartoes() {
        for (const char* sql :
             {"update Pessoa set dsAtivo = 'S' where cdPessoa = 30",
              "insert into admCartao (cdPessoa, Prioridade) values (30, 1)",
              "insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values (31, 'Visa Loja', 'J', 'T', 'S')",
              "insert into Cartao (cdPessoa, nrTaxa, nrTaxa11, nrTaxa12, nrTaxa20, idADM) values (31, 3, 4.5, 5, 2.5, 30)"})
            conexao().executar(QString::fromLatin1(sql));
        depois = std::make_unique<TPosBaixaTelas>(conexao(), imp, DATA_BAIXA, QStringLiteral("17"));
    }

    TFrmReceberParcial& abrirNoCaixa() {
        TContextoBaixa c = contexto();
        c.posBaixa = depois.get();
        return abrir(c);
    }

    // 100,00 of customer 5 (the 60,00 instalment and 40,00 of the 70,00 one)
    // in cash 50, PIX 30 and card 20, confirmed with F2; `respostas` answers
    // the questions after the partial one.
    void baixarCemComCartao(const QList<ui::Resposta>& depoisDaParcial) {
        TFrmReceberParcial& f = abrirNoCaixa();
        cemEmDinheiroPixECartao();
        respostas = QList<ui::Resposta>{ui::Resposta::Sim} + depoisDaParcial;
        tecla(Qt::Key_F2);
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }

    // The card form, when it opens: "Parc. Loja" in two, chosen by keys, F2.
    [[nodiscard]] Vigia cartaoEmDuasDaLoja() {
        return Vigia::quandoAbrir<TFrmRecebimentoCartao>([this](TFrmRecebimentoCartao& c) {
            cartaoAbriu = true;
            EXPECT_EQ(c.lblValor->text(), QStringLiteral("20,00"));
            EXPECT_EQ(c.vLancamento, QStringLiteral("100"));
            c.CbxPessoa->setFocus();
            QTest::keyClicks(c.CbxPessoa, QStringLiteral("V"));
            c.CbxTipo->setFocus();
            QTest::keyClicks(c.CbxTipo, QStringLiteral("P"));
            c.CbxParcelas->setFocus();
            QTest::keyClicks(c.CbxParcelas, QStringLiteral("2"));
            QTest::keyClick(c.CbxParcelas, Qt::Key_F2);
            if (c.isVisible()) {
                ADD_FAILURE() << "o recebimento em cartão não fechou";
                c.done(QDialog::Rejected);
            }
        });
    }

    // The receipt's lines after the title, as the shop's receipt reads them.
    static QStringList corpoDoRecibo() {
        return {valorPorExtenso(QStringLiteral("      100,00")),
                QStringLiteral(" "),
                QStringLiteral(" "),
                QStringLiteral("Recebi(emos) de(a) MARIA DEVEDORA"),
                QStringLiteral(" , a importancia liquida acima discriminada."),
                QStringLiteral("Correspondente ao Recebimento de Titulo(s), para"),
                QStringLiteral("clareza firmo o presente."),
                QStringLiteral(" "),
                QStringLiteral("         FORMA DE PAGAMENTO: "),
                QStringLiteral("       Dinheiro.........: 50,00"),
                QStringLiteral("       Cartao...........: 20,00"),
                QStringLiteral("              PIX: 30,00"),
                QStringLiteral(" "),
                QStringLiteral("       SALDO DEVEDOR  R$  50,00"),
                QStringLiteral(" "),
                QStringLiteral("LANCAMENTO  EMISSAO    DOCUMENTO    VALOR"),
                QStringLiteral("100         01/10/2026 100-1/2      60,00"),
                QStringLiteral("100         01/10/2026 100-2/2      40,00"),
                QStringLiteral(" "),
                QStringLiteral("      Documento sem valor fiscal"),
                QStringLiteral(" "),
                QStringLiteral(" "),
                QStringLiteral(" ------------------------------------"),
                QStringLiteral("                RESPONSAVEL"),
                QStringLiteral(" ")};
    }
    static QString titulo() { return QStringLiteral("RECIBO      n:  1      Emissao: 14/12/2026"); }

    // The card company's receivable: launch, person, status, type,
    // instalments, amount, fee; then its instalments.
    QStringList lancamentosDoCartao() {
        return linhas(conexao(),
                      QStringLiteral("select dsLancamento, cdPessoa, dsStatus, cdTipo, nrParcelas, vlValor, vlDesconto "
                                     "from Lancto where dsStatus = 'B'"),
                      "tttttmm");
    }
    QStringList parcelasDoCartao() {
        return linhas(conexao(),
                      QStringLiteral("select dsDocumento, vlValor, vlDesconto, dtVencimento from Parcela where "
                                     "dsStatus = 'B' order by dsDocumento"),
                      "tmmd");
    }

    std::unique_ptr<TPosBaixaTelas> depois;
    bool cartaoAbriu = false;
};

// The road of one settlement: F2 stores it, the card form opens for the card
// part and stores two store instalments, and the 40-column receipt of the
// stored receipt row comes out on the printer, byte for byte: on "ELGINI9"
// through the network port, on any other model through Texto.txt.
TEST_P(BaixaNoCaixa, CartaoEmDuasParcelasEReciboNaImpressora) {
    struct Caso {
        const char* modelo;
    };
    bool primeiro = true;
    for (const Caso& caso : {Caso{"ELGINI9"}, Caso{"EPSON"}}) {
        SCOPED_TRACE(caso.modelo);
        if (!primeiro) novoBanco();
        primeiro = false;
        principal.modeloImpressora = QString::fromLatin1(caso.modelo);
        comandos.clear();
        ImpressoraTcp tcp;
        naImpressoraTcp(tcp);
        VendorComprovante vendor;
        Vigia cartao = cartaoEmDuasDaLoja();
        // Print: Yes; 40 columns: Yes.
        baixarCemComCartao({ui::Resposta::Sim, ui::Resposta::Sim});
        EXPECT_TRUE(cartaoAbriu);
        EXPECT_TRUE(mostradas().contains(QStringLiteral("Lançamento realizado com sucesso!")));

        EXPECT_EQ(recibos(conexao()), QStringList{QStringLiteral("1|5|7|100,00|14/12/2026|null")});
        EXPECT_EQ(caixas(conexao()).size(), 3);
        EXPECT_EQ(lancamentosDoCartao(), QStringList{QStringLiteral("100|31|B|22|2|20,00|0,90")});
        EXPECT_EQ(parcelasDoCartao(), (QStringList{QStringLiteral("100-1/2|10,00|0,45|13/01/2027"),
                                                   QStringLiteral("100-2/2|10,00|0,45|12/02/2027")}));

        QStringList corpo = corpoDoRecibo();
        if (principal.modeloImpressora == u"ELGINI9") {
            QString texto = cabecalhoElginTeste() + QStringLiteral("\n<n><ce>") + titulo() +
                            QStringLiteral("</ce></n>\n\n<ce>09/03/2024 14:05:06</ce>\n\n") +
                            montarLinhaComValor(47, QStringLiteral("VALOR  R$"), QStringLiteral("100,00")) +
                            QStringLiteral("\n\n");
            for (const QString& l : corpo) texto += l + QLatin1Char('\n');
            texto += QStringLiteral("</linha_simples>\n") + centralizarTexto(48, QStringLiteral("Usuario: 7-JOANA")) +
                     QStringLiteral("\n\n\n\n\n</corte_parcial></zera>");
            EXPECT_EQ(QString::fromLatin1(tcp.recebido()).split(QLatin1Char('\n')),
                      QString::fromLatin1(bytesDoComponente({texto})).split(QLatin1Char('\n')));
            EXPECT_TRUE(comandos.isEmpty());
        } else {
            QStringList texto = imp.montarCabecalho40Colunas().split(QLatin1Char('\n'));
            texto.removeLast();
            texto << QStringLiteral(" ") << titulo() << QStringLiteral(" ") << corpo << QString(41, QLatin1Char('-'))
                  << QStringLiteral("           Usuario: 7-JOANA");
            for (int i = 0; i < 5; ++i) texto << QStringLiteral(" ");
            EXPECT_EQ(fromWindows1252(lerTexto()).split(QStringLiteral("\r\n")), texto + QStringList{QString()});
            EXPECT_EQ(comandos, QStringList{comandoEsperado()});
            EXPECT_TRUE(tcp.recebido().isEmpty());
        }
        EXPECT_TRUE(vendor.chamadas().isEmpty());
        cartaoAbriu = false;
    }
}

// The issuer that offers a second copy of the settlement receipt: asked
// after the first, Yes runs the print command again.
TEST_P(BaixaNoCaixa, SegundaViaDoReciboNoEmissorQueAOferece) {
    principal.modeloImpressora = QStringLiteral("EPSON");
    comandos.clear();
    depois->reciboSegundaVia = true;
    Vigia cartao = cartaoEmDuasDaLoja();
    // Print: Yes; 40 columns: Yes; second copy: Yes.
    baixarCemComCartao({ui::Resposta::Sim, ui::Resposta::Sim, ui::Resposta::Sim});
    EXPECT_TRUE(mostradas().contains(QStringLiteral("Deseja imprimir a segunda via do recibo?")));
    EXPECT_EQ(comandos, (QStringList{comandoEsperado(), comandoEsperado()}));
}

// The sheet receipt through the join: the receipt row the store wrote, the
// tenders typed and the remaining balance, read back from the PDF.
TEST_P(BaixaNoCaixa, ReciboA4PeloPdf) {
    QTemporaryDir saidaPdf;
    rel::SaidaEmPdf saida(saidaPdf.path());
    rel::Saida* anterior = rel::definirSaida(&saida);
    principal.modeloImpressora = QStringLiteral("EPSON");
    Vigia cartao = cartaoEmDuasDaLoja();
    // Print: Yes; 40 columns: No (sheet); half a page: No.
    baixarCemComCartao({ui::Resposta::Sim, ui::Resposta::Nao, ui::Resposta::Nao});
    rel::definirSaida(anterior);
    EXPECT_TRUE(comandos.isEmpty());
    ASSERT_EQ(saida.arquivos.size(), 1);
    QString erro;
    const QString t = pdf::texto(saida.arquivos.at(0), true, &erro);
    for (const QString& frase : QStringList{
             QStringLiteral("Nº 1"), valorPorExtenso(QStringLiteral("      100,00")),
             QStringLiteral("Recebi(emos) de(a) 5 - MARIA DEVEDORA , a importância líquida acima discriminada."),
             QStringLiteral("100 100-1/2 0,00 0,00 60,00 01/10/2026 10/11/2026"),
             QStringLiteral("100 100-2/2 0,00 0,00 40,00 01/10/2026 10/12/2026"),
             QStringLiteral("Saldo devedor total de: R$ 50,00"),
             QStringLiteral("Quitado parcialmente. Documento: 100- Resta :30,00")})
        EXPECT_TRUE(pdf::temFrase(t, frase)) << frase.toStdString() << "\n" << t.toStdString() << erro.toStdString();
    EXPECT_TRUE(pdf::palavras(t).join(QLatin1Char(' ')).contains(
        QStringLiteral("Forma de pagamento: Dinheiro: R$ 50,00 PIX: R$ 30,00 Cartão: R$ 20,00")));
}

// The sheet receipt on half cents: instalments whose fine (5 %) falls on a
// half cent (20,10 gives 1,005, 0,30 gives 0,015), settled with a typed
// surcharge, and a discounted selection whose spread falls on half cents.
// Each printed line is the stored receipt line, the printed amounts add up to
// the receipt's amount, and that amount is the stored receipt's.
TEST_P(BaixaNoCaixa, ReciboA4NosEmpatesSomaOValorGravado) {
    struct Caso {
        const char* nome;
        const char* baixa;          // EdtBaixa
        const char* acrescimo;      // EdtAcrescimo, or null
        const char* selecao;        // EdtSomaCheque in discount mode, or null
        QStringList linhas;         // document | surcharge | discount | amount, as printed
        const char* valor;          // QRLblValor
    };
    const Caso casos[] = {
        {"multa nos empates e acréscimo na baixa", "21,43", "0,05", nullptr,
         {QStringLiteral("100-1/2|1,06|0,00|21,16"), QStringLiteral("100-2/2|0,02|0,00|0,32")}, "21,48"},
        {"seleção com desconto repartido", "20,00", nullptr, "20,00",
         // The discount of 1,43 spread by balance (1,4086 and 0,0214 to the
         // cent), each line's share negative; the first line pays for it all.
         {QStringLiteral("100-1/2|1,01|-1,41|19,68"), QStringLiteral("100-2/2|0,02|-0,02|0,32")}, "20,00"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        novoBanco();
        // Numbered as the sale's crediário writes them.
        conexao().executar(
            QStringLiteral("update Parcela set vlValor = 20.1, nrParcelas = 1 where dsDocumento = '100-1/2'"));
        conexao().executar(
            QStringLiteral("update Parcela set vlValor = 0.3, nrParcelas = 2 where dsDocumento = '100-2/2'"));
        // The fine of 5 % written by the interest rule, as its form saves it.
        QList<TParcelaJuros> juros =
            carregarParcelasJuros(conexao(), 5, QDate(2026, 1, 1), DATA_BAIXA, DATA_BAIXA, QStringLiteral("100"));
        ASSERT_EQ(juros.size(), 2);
        calcularJurosDasParcelas(juros, Currency::deBruto(5 * Currency::ESCALA), Currency());
        gravarAcrescimosJuros(conexao(), 5, juros, [](const TParcelaJuros&) { return true; });
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsDocumento, vlAcrescimo from Parcela where dsLancamento = "
                                                   "'100' order by dsDocumento"),
                         "tm"),
                  (QStringList{QStringLiteral("100-1/2|1,01"), QStringLiteral("100-2/2|0,02")}));

        QTemporaryDir pastaPdf;
        rel::SaidaEmPdf saida(pastaPdf.path());
        rel::Saida* anterior = rel::definirSaida(&saida);
        principal.modeloImpressora = QStringLiteral("EPSON");
        TFrmReceberParcial& f = abrirNoCaixa();
        escolherCliente(QStringLiteral("5"));
        clicarLinha(0);
        clicarLinha(1);
        if (caso.selecao) {
            permissoes.adicionar({QStringLiteral("726"), {}, {}, {}, QStringLiteral("X"), {}, {}});
            textos = {QStringLiteral("1")};
            tecla(Qt::Key_F8);
            EXPECT_TRUE(f.modoDesconto());
            digitar(f.EdtSomaCheque, QString::fromLatin1(caso.selecao));
        }
        digitar(f.EdtBaixa, QString::fromLatin1(caso.baixa));
        if (caso.acrescimo) digitar(f.EdtAcrescimo, QString::fromLatin1(caso.acrescimo));
        digitar(f.EdtDinheiro, QString::fromLatin1(caso.valor));
        // Print: Yes; 40 columns: No (sheet); half a page: No.
        respostas = {ui::Resposta::Sim, ui::Resposta::Nao, ui::Resposta::Nao};
        tecla(Qt::Key_F2);
        rel::definirSaida(anterior);
        EXPECT_EQ(f.result(), QDialog::Accepted) << mostradas().join(QStringLiteral(" / ")).toStdString();
        ASSERT_EQ(saida.documentos.size(), 1) << mostradas().join(QStringLiteral(" / ")).toStdString();
        const rel::Documento& d = saida.documentos.first();
        const QStringList documentos = d.textos(QStringLiteral("QREdsDocumento"));
        const QStringList acrescimos = d.textos(QStringLiteral("QREvlAcrescimo"));
        const QStringList descontos = d.textos(QStringLiteral("QREvlDesconto"));
        const QStringList pagamentos = d.textos(QStringLiteral("QREvlPagamento"));
        QStringList impressas;
        Currency soma;
        for (qsizetype i = 0; i < documentos.size(); ++i) {
            impressas << documentos.at(i) + QLatin1Char('|') + acrescimos.value(i) + QLatin1Char('|') +
                             descontos.value(i) + QLatin1Char('|') + pagamentos.value(i);
            soma += Currency::deTexto(QString(pagamentos.value(i)).remove(QLatin1Char('.')))
                        .value_or(Currency::deBruto(-1));
        }
        EXPECT_EQ(impressas, caso.linhas);
        EXPECT_EQ(d.textos(QStringLiteral("QRLblValor")), QStringList{QString::fromLatin1(caso.valor)});
        EXPECT_EQ(soma.formatar(2), QString::fromLatin1(caso.valor));
        // The discount told is the lines' (21,43 ticked, 20,00 paid).
        if (caso.selecao) {
            EXPECT_TRUE(d.textos(QStringLiteral("QrlRestante")).value(0).endsWith(QStringLiteral("R$ 1,43")))
                << d.textos(QStringLiteral("QrlRestante")).value(0).toStdString();
        }
        // The stored receipt: its amount and its lines, as printed.
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select vlValor from Recibo"), "m"),
                  QStringList{QString::fromLatin1(caso.valor)});
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsDocumento, vlAcrescimo, vlDesconto, vlPagamento from IteRecibo "
                                                   "order by dsDocumento"),
                         "tmmm"),
                  caso.linhas);
    }
}

// The card form never traps the operator: left with Esc (and Yes), the
// settlement stays stored, no card receivable is written, the receipt is
// still offered. A card form that fails tells the operator the card part is
// pending.
// A settlement whose card part a stop left undone, finished when the till
// starts again on the next business day: the card company's receivable is
// of the day the card was taken (its issue and the due dates counted from
// it), as the cheques of the same settlement are, not of the day it was
// finished.
TEST_P(BaixaNoCaixa, CartaoRetomadoNoutroDiaComADataDaBaixa) {
    struct ParadaSimulada {};
    TContextoBaixa c = contexto();
    c.posBaixa = depois.get();
    c.antesDoPasso = [](const QString& passo) {
        if (passo == QLatin1String("cartao")) throw ParadaSimulada{};
    };
    TFrmReceberParcial& f = abrir(c);
    cemEmDinheiroPixECartao();
    f.CbImprime->setChecked(false);
    respostas = {ui::Resposta::Sim};
    EXPECT_THROW(f.BtnConfirmarClick(), ParadaSimulada);
    ASSERT_EQ(recibos(conexao()).size(), 1);
    EXPECT_TRUE(lancamentosDoCartao().isEmpty());
    form.reset();

    // The next day's shift.
    const QDate amanha = DATA_BAIXA.addDays(1);
    depois = std::make_unique<TPosBaixaTelas>(conexao(), imp, amanha, QStringLiteral("17"));
    TContextoBaixa c2 = contexto();
    c2.posBaixa = depois.get();
    c2.dataNegocio = amanha;
    c2.hoje = [amanha] { return amanha; };
    Vigia cartao = cartaoEmDuasDaLoja();
    abrir(c2);
    EXPECT_TRUE(cartaoAbriu);
    EXPECT_EQ(lancamentosDoCartao(), QStringList{QStringLiteral("100|31|B|22|2|20,00|0,90")});
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select dtEmissao from Lancto where dsStatus = 'B'"), "d"),
              QStringList{QStringLiteral("14/12/2026")});
    EXPECT_EQ(parcelasDoCartao(), (QStringList{QStringLiteral("100-1/2|10,00|0,45|13/01/2027"),
                                               QStringLiteral("100-2/2|10,00|0,45|12/02/2027")}));
}

// A settlement whose receipt a stop left unprinted, printed when the till
// starts again on the next business day: the 40-column receipt is dated the
// business day of the settlement, as it would have been printed then, not the
// day it was printed.
TEST_P(BaixaNoCaixa, ReciboRetomadoNoutroDiaComADataDaBaixa) {
    struct ParadaSimulada {};
    principal.modeloImpressora = QStringLiteral("EPSON");
    TContextoBaixa c = contexto();
    c.posBaixa = depois.get();
    c.antesDoPasso = [](const QString& passo) {
        if (passo == QLatin1String("recibo")) throw ParadaSimulada{};
    };
    TFrmReceberParcial& f = abrir(c);
    escolherCliente(QStringLiteral("5"));
    digitar(f.EdtBaixa, QStringLiteral("60"));
    digitar(f.EdtDinheiro, QStringLiteral("60"));
    EXPECT_THROW(f.BtnConfirmarClick(), ParadaSimulada);
    ASSERT_EQ(recibos(conexao()).size(), 1);
    EXPECT_TRUE(comandos.isEmpty());
    form.reset();

    // The next day's shift: print, Yes; 40 columns, Yes.
    const QDate amanha = DATA_BAIXA.addDays(1);
    turno.dataServidor = amanha.toString(QStringLiteral("dd/MM/yyyy"));
    depois = std::make_unique<TPosBaixaTelas>(conexao(), imp, amanha, QStringLiteral("17"));
    TContextoBaixa c2 = contexto();
    c2.posBaixa = depois.get();
    c2.dataNegocio = amanha;
    c2.hoje = [amanha] { return amanha; };
    respostas = {ui::Resposta::Sim, ui::Resposta::Sim};
    abrir(c2);
    ASSERT_EQ(comandos.size(), 1) << mostradas().join(QStringLiteral(" / ")).toStdString();
    const QStringList impressas = fromWindows1252(lerTexto()).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(impressas.contains(QStringLiteral("RECIBO      n:  1      Emissao: 14/12/2026")))
        << impressas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(recibos(conexao()).size(), 1);
}

// The interest button while the server is out of reach (the till's
// connection lost, no new one taken): the failure is told in Portuguese,
// nothing is thrown through Qt's event loop, and the settlement screen
// stays usable once the server is back. PostgreSQL only (the proxy cuts).
TEST_P(BaixaNoCaixa, JurosComOServidorForaDoAlcanceDitoEATelaSegue) {
    if (GetParam() != db::Motor::PostgreSQL) GTEST_SKIP() << "o corte da conexão é feito no PostgreSQL";
    CaixaComCorte caixa = abrirCaixaComCorte(banco().stringConexao());
    ASSERT_TRUE(caixa.conexao);
    depois = std::make_unique<TPosBaixaTelas>(*caixa.conexao, imp, DATA_BAIXA, QStringLiteral("17"));
    TContextoBaixa c = contexto();
    c.conexao = caixa.conexao.get();
    c.posBaixa = depois.get();
    TFrmReceberParcial& f = abrir(c);
    escolherCliente(QStringLiteral("5"));
    const int listadas = f.CheckListBox1->count();
    ASSERT_GT(listadas, 0);
    const qsizetype antes = mostradas().size();
    caixa.proxy->cortarNo("Select nrJurosDia", ProxyPostgres::Corte::AntesDeChegar);
    caixa.proxy->recusarConexoes(true);
    EXPECT_NO_THROW(QTest::mouseClick(f.BtnJuros, Qt::LeftButton));
    caixa.proxy->recusarConexoes(false);
    ASSERT_EQ(mostradas().size(), antes + 1);
    EXPECT_TRUE(mostradas().last().startsWith(QStringLiteral("Não foi possível reabrir a conexão com o banco de "
                                                             "dados.")))
        << mostradas().last().toStdString();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.CheckListBox1->count(), listadas);
    // The server back: the 60,00 instalment settled in cash.
    digitar(f.EdtBaixa, QStringLiteral("60"));
    digitar(f.EdtDinheiro, QStringLiteral("60"));
    f.CbImprime->setChecked(false);
    tecla(Qt::Key_F2);
    EXPECT_EQ(f.result(), QDialog::Accepted) << mostradas().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(recibos(conexao()).size(), 1);
}

TEST_P(BaixaNoCaixa, CartaoCanceladoFicaPendenteEABaixaSegue) {
    Vigia cartao = Vigia::quandoAbrir<TFrmRecebimentoCartao>([this](TFrmRecebimentoCartao& c) {
        cartaoAbriu = true;
        QTest::keyClick(c.CbxPessoa, Qt::Key_Escape);
        if (c.isVisible()) {
            ADD_FAILURE() << "o recebimento em cartão não saiu";
            c.done(QDialog::Rejected);
        }
    });
    // Leave the card form: Yes; print: No.
    baixarCemComCartao({ui::Resposta::Sim, ui::Resposta::Nao});
    EXPECT_TRUE(cartaoAbriu);
    EXPECT_EQ(recibos(conexao()).size(), 1);
    EXPECT_TRUE(lancamentosDoCartao().isEmpty());
    EXPECT_TRUE(parcelasDoCartao().isEmpty());
    EXPECT_TRUE(mostradas().contains(
        QStringLiteral("O recebimento em cartão de R$ 20,00 do lançamento 100 não foi lançado e ficará "
                       "pendente.\rDeseja sair assim mesmo?")));
    EXPECT_TRUE(mostradas().contains(QStringLiteral("Deseja imprimir o recibo?")));
}

// "&C. Juros" opens the interest form on the settlement's customer; what it
// saves shows in the list when it closes.
TEST_P(BaixaNoCaixa, JurosDaTelaDeBaixaSomamNaLista) {
    conexao().executar(QStringLiteral("update Configuracao set nrJurosDia = 1"));
    // The instalments numbered as the sale's crediário writes them.
    conexao().executar(QStringLiteral("update Parcela set nrParcelas = 1 where dsDocumento <> '100-2/2'"));
    conexao().executar(QStringLiteral("update Parcela set nrParcelas = 2 where dsDocumento = '100-2/2'"));
    TFrmReceberParcial& f = abrirNoCaixa();
    escolherCliente(QStringLiteral("5"));
    bool abriu = false;
    Vigia juros = Vigia::quandoAbrir<TFrmCdRecJuros>([&](TFrmCdRecJuros& j) {
        abriu = true;
        EXPECT_EQ(j.EdtCdCredDeb->text(), QStringLiteral("5"));
        EXPECT_EQ(j.EdtCliente->text(), QStringLiteral("MARIA DEVEDORA | 5"));
        // Overdue on 14/12/2026: 60,00 due 10/11/2026 and 70,00 due 10/12/2026.
        ASSERT_EQ(j.parcelas().size(), 2);
        respostas = {ui::Resposta::Sim};
        QTest::mouseClick(j.BtnMdExcluir, Qt::LeftButton);
        ASSERT_TRUE(j.BtnMdSalvar->isEnabled());
        QTest::mouseClick(j.BtnMdSalvar, Qt::LeftButton);
        if (j.isVisible()) QTest::mouseClick(j.BtnMdSair, Qt::LeftButton);
    });
    QTest::mouseClick(f.BtnJuros, Qt::LeftButton);
    EXPECT_TRUE(abriu);
    EXPECT_EQ(mostradas(), (QStringList{QStringLiteral("Tem certeza que deseja atualizar a(s) parcela(s)?"),
                                        QStringLiteral("Alteração Ok!")}));
    // 1 % a day: 34 days on 60,00 and 4 days on 70,00, in the list at once.
    ASSERT_EQ(f.CheckListBox1->count(), 3);
    EXPECT_EQ(pegaCampoDelimitado(f.CheckListBox1->item(0)->text(), QStringLiteral("|"), 4), QStringLiteral("80,40"));
    EXPECT_EQ(pegaCampoDelimitado(f.CheckListBox1->item(1)->text(), QStringLiteral("|"), 4), QStringLiteral("72,80"));
    EXPECT_EQ(f.EdtTotal->text(), QStringLiteral("173,20"));
}

INSTANCIAR_EM_CADA_BANCO(BaixaNoCaixa);

} // namespace

} // namespace arquivo_FrmReceberParcialTest
