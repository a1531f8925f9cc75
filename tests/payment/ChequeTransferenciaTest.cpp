// The cheque tenders (the plain amount and the registration of each cheque,
// in the sale and in the settlement of instalments) and the PIX and transfer
// tender, on SQLite and PostgreSQL: the real payment screen under the
// offscreen platform driven by keys, the registrations written to Cheque, and
// a sale paid with registered cheques and PIX stored by the real store.

#include <gtest/gtest.h>

#include "core/EscritaEmDuvida.h"
#include "core/TeclaEnter.h"
#include "platform/ui/CampoData.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "core/TurnoAberto.h"
#include "payment/CadCheque.h"
#include "payment/ChequesLiquidacao.h"
#include "payment/ClassesPagamento.h"
#include "payment/FrmPagamento.h"
#include "tests/payment/ContextoPagamentoAberto.h"
#include "payment/FrmPagamentoCheque.h"
#include "payment/FrmPagamentoTransferencia.h"
#include "platform/db/OperacaoUnica.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/CaixaPeloProxy.h"
#include "tests/fixtures/ProxyPostgres.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/fixtures/TurnoAbertoDeTeste.h"
#include "tests/sale/CaixasAoMesmoTempo.h"
#include "tests/sale/CenarioGravacao.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <ctime>
#include <functional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ChequeTransferenciaTest {

namespace {

QString u(const char* texto) { return QString::fromUtf8(texto); }
Currency R(const char* texto) { return *Currency::deTexto(QString::fromUtf8(texto)); }
std::string j(const QStringList& l) { return l.join(QLatin1Char('\n')).toStdString(); }
QString hojeTexto(int dias = 0) { return QDate::currentDate().addDays(dias).toString(QStringLiteral("dd/MM/yyyy")); }

// A CMC-7 line of 34 characters: bank 2-4, agency 5-8, compensation 11-13,
// cheque 14-19, account 23-32.
QString cmc7(const char* banco, const char* agencia, const char* cheque, const char* conta) {
    return u("<") + u(banco) + u(agencia) + u("5<006") + u(cheque) + u("5>1") + u(conta) + u("2:");
}

// One text per row, the columns joined by "|": t text, i integer, m money
// (two decimals), d date, n "null" or the text.
QStringList linhas(db::Conexao& c, const QString& sql, const char* tipos) {
    db::Query q(c);
    q.setSQL(sql);
    q.open();
    QStringList r;
    for (; !q.eof(); q.next()) {
        QStringList colunas;
        for (int i = 0; tipos[i]; ++i) {
            const db::Campo campo = q.campo(i);
            if (campo.isNull()) {
                colunas << QStringLiteral("null");
                continue;
            }
            switch (tipos[i]) {
            case 'i': colunas << QString::number(campo.asInteger()); break;
            case 'm': colunas << campo.asCurrency().formatar(2); break;
            case 'd': colunas << campo.asDate().toString(QStringLiteral("dd/MM/yyyy")); break;
            default: colunas << campo.asString().trimmed(); break;
            }
        }
        r << colunas.join(QLatin1Char('|'));
    }
    return r;
}

// The sale screen as the payment screen sees it: everything allowed.
struct ContextoTeste : ContextoPagamentoAberto {
    ContextoTeste() { cliente = 5; }
    Currency desconto;   // the sale's document discount
    Currency descontoDocumento() override { return desconto; }
};

void digitar(QLineEdit* campo, const QString& texto) {
    campo->setFocus();
    campo->selectAll();
    QTest::keyClicks(campo, texto);
}
void sair(QWidget* campo) { QTest::keyClick(campo, Qt::Key_Tab); }

class TendersNaTela : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        executar(QStringLiteral("insert into Banco (cdBanco, nmBanco) values (1, 'BANCO DO BRASIL'), "
                                "(237, 'BRADESCO'), (341, 'ITAU')"));
        executar(QStringLiteral("insert into Conta (cdConta, cdBanco, nrAgencia, nrConta, ativo) values "
                                "(1, 1, '1234', '56789-0', 1), (2, 237, '0044', '11111-1', 1), "
                                "(3, 237, '0044', '22222-2', 0), (4, 341, '0500', '33333-3', 0)"));
        pagamentoComposto.reset();
        ctx.c = &modulo().conexao();
        anteriorContexto = definirContextoPagamento(&ctx);
        anteriorTurno = definirOrigemTurnoAberto([this] { return &turno; });
        ProcessaMsg();
    }
    void TearDown() override {
        tela.reset();
        pagamentoComposto.reset();
        if (anteriorContexto || ctx.c) definirContextoPagamento(anteriorContexto);
        definirOrigemTurnoAberto(anteriorTurno);
        NaoProcessaMsg();
        TesteEmModulo::TearDown();
    }

    db::Conexao& c() { return modulo().conexao(); }

    void abrir(const char* total) {
        tela = std::make_unique<TfrmPagamento>(nullptr, TValorVenda(R(total)), TDescontoNF(Currency()),
                                               TTipoNF::NFCe);
        tela->open();
        tela->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
    }
    void ativarTela() {
        if (QApplication::activeWindow() != tela.get()) {
            tela->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == tela.get(); }));
        }
    }
    void tecla(Qt::Key k) {
        ativarTela();
        QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : tela.get();
        QTest::keyClick(alvo, k);
    }

    // The key opens a dialog of type D (a child of the screen) that `passos`
    // drives while it is open; closed afterwards if the steps left it open.
    template <class D>
    void comDialogo(Qt::Key k, const std::function<void(D&)>& passos) {
        bool abriu = false;
        ativarTela();   // before the timer: waiting for the screen runs pending timers
        QTimer::singleShot(0, [&] {
            QPointer<D> d;
            for (D* candidato : tela->findChildren<D*>())
                if (candidato->isVisible()) d = candidato;
            if (!d) return;
            abriu = true;
            d->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == d; }));
            passos(*d);
            if (d && d->isVisible()) d->reject();
        });
        tecla(k);
        EXPECT_TRUE(abriu) << "o diálogo não abriu";
    }

    QStringList textos() const {
        QStringList r;
        for (const ui::Mensagem& m : roteiro.mostradas()) r << m.texto;
        return r;
    }

    // One cheque typed into the registration: the reader's line, then the value.
    static void cheque(TfrmCheque& d, const QString& linha, const char* valor, int diasBomPara = 0) {
        digitar(d.Edit1, linha);
        sair(d.Edit1);
        d.dtDeposito->setDate(QDate::currentDate().addDays(diasBomPara));
        digitar(d.edtValor, u(valor));
        sair(d.edtValor);
    }
    static QStringList colunaDaGrade(const TfrmCheque& d, int coluna) {
        QStringList r;
        for (int i = 1; i < d.grdCheque->rowCount(); ++i) {
            const QTableWidgetItem* item = d.grdCheque->item(i, coluna);
            r << (item ? item->text() : QString());
        }
        return r;
    }

    ui::RoteiroAtivo roteiro;
    ContextoTeste ctx;
    TurnoAbertoDeTeste turno;  // the shift's settings the tenders read
    IContextoPagamento* anteriorContexto = nullptr;
    OrigemTurnoAberto anteriorTurno;
    std::unique_ptr<TfrmPagamento> tela;
};

// --- the plain cheque amount ----------------------------------------------------------------

// 100 due, 30 in cash and 20 by cheque already: the cheque may take 70 (its
// own 20 counting as free), and a refusal suggests exactly that.
TEST_P(TendersNaTela, ChequeSimplesTabelaDeValores) {
    struct Caso {
        const char* digitado;
        const char* mensagem;   // empty: accepted
        const char* campoDepois;
        const char* cheque;     // the tender afterwards
    } casos[] = {
        {"80", "O valor é maior que o que resta a pagar!", "70", "20"},
        {"-5", "O valor deve ser maior ou igual a zero", "70", "20"},
        {"0", "", "", "0"},
        {"70", "", "", "70"},
        {"12,5", "", "", "12,5"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.digitado);
        pagamentoComposto.reset();
        abrir("100");
        pagamentoComposto->addPagamentoEmDinheiro(R("30"), R("30"));
        pagamentoComposto->addPagamentoEmCheque(R("20"));
        roteiro.roteiro().mostradas.clear();
        bool ficouAberto = false;
        QString campo;
        comDialogo<TfrmPagamentoCheque>(Qt::Key_F8, [&](TfrmPagamentoCheque& d) {
            EXPECT_EQ(d.edtValor->text(), u("20,00"));   // the cheque part already taken
            digitar(d.edtValor, u(caso.digitado));
            QTest::keyClick(d.edtValor, Qt::Key_F2);
            ficouAberto = d.isVisible();
            campo = d.edtValor->text();
            if (ficouAberto) {
                // The suggestion is one the dialog itself accepts.
                QTest::keyClick(d.edtValor, Qt::Key_F2);
                EXPECT_FALSE(d.isVisible());
            }
        });
        if (*caso.mensagem) {
            EXPECT_TRUE(ficouAberto);
            EXPECT_EQ(textos(), QStringList{u(caso.mensagem)});
            EXPECT_EQ(campo, u(caso.campoDepois));
            EXPECT_EQ(pagamentoComposto->cheque->valor, R("70"));
        } else {
            EXPECT_FALSE(ficouAberto);
            EXPECT_TRUE(textos().isEmpty());
            EXPECT_EQ(pagamentoComposto->cheque->valor, R(caso.cheque));
            EXPECT_EQ(tela->lblCheque->text(), R(caso.cheque).formatar(2));
        }
        EXPECT_EQ(frmPagamentoCheque, nullptr);
        tela.reset();
    }
}

TEST_P(TendersNaTela, ChequeSimplesF4NaoGravaNada) {
    abrir("100");
    comDialogo<TfrmPagamentoCheque>(Qt::Key_F8, [&](TfrmPagamentoCheque& d) {
        digitar(d.edtValor, u("40"));
        QTest::keyClick(d.edtValor, Qt::Key_F4);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(pagamentoComposto->cheque->valor.eZero());
}

// --- the cheque registration, sale case --------------------------------------------------

class RegistroNaTela : public TendersNaTela {
protected:
    void SetUp() override {
        TendersNaTela::SetUp();
        turno.cfg.cadastrarCehque = true;
    }
};

TEST_P(RegistroNaTela, LinhaCmc7PreencheOsCamposPorPosicao) {
    struct Caso {
        QString linha;
        const char* banco;
        const char* agencia;
        const char* comp;
        const char* numero;
        const char* conta;
        const char* nomeBanco;
    } casos[] = {
        {cmc7("237", "0044", "000123", "0012345678"), "237", "0044", "006", "000123", "0012345678", "BRADESCO"},
        {u("<2370044"), "237", "0044", "", "", "", "BRADESCO"},
        {u("<23700445<006000123") + u("5>100123"), "237", "0044", "006", "000123", "00123", "BRADESCO"},
        {cmc7("999", "0001", "000001", "0000000001"), "999", "0001", "006", "000001", "0000000001", ""},
        {cmc7("001", "1234", "000555", "0000056789"), "001", "1234", "006", "000555", "0000056789",
         "BANCO DO BRASIL"},
    };
    abrir("100");
    comDialogo<TfrmCheque>(Qt::Key_F8, [&](TfrmCheque& d) {
        EXPECT_EQ(d.windowTitle(), u("Cadastro de Cheques"));
        EXPECT_EQ(d.grdCheque->columnCount(), 12);
        EXPECT_EQ(d.EdtSolicitado->text(), u("100,00"));
        for (const Caso& caso : casos) {
            SCOPED_TRACE(caso.linha.toStdString());
            d.edtConta->clear();
            digitar(d.Edit1, caso.linha);
            sair(d.Edit1);
            EXPECT_EQ(d.edtBanco->text(), u(caso.banco));
            EXPECT_EQ(d.edtAgencia->text(), u(caso.agencia));
            EXPECT_EQ(d.edtComp->text(), u(caso.comp));
            EXPECT_EQ(d.edtCheque->text(), u(caso.numero));
            EXPECT_EQ(d.edtConta->text(), u(caso.conta));
            EXPECT_EQ(d.lbNmBanco->text(), u(caso.nomeBanco));
        }
        // The unknown bank refuses the cheque; so do no account and value 0.
        roteiro.roteiro().mostradas.clear();
        digitar(d.Edit1, cmc7("999", "0001", "000001", "0000000001"));
        sair(d.Edit1);
        digitar(d.edtValor, u("10"));
        sair(d.edtValor);
        EXPECT_EQ(QApplication::focusWidget(), d.edtBanco);
        digitar(d.Edit1, cmc7("237", "0044", "000002", "0012345678"));
        sair(d.Edit1);
        d.edtConta->clear();
        digitar(d.edtValor, u("10"));
        sair(d.edtValor);
        EXPECT_EQ(QApplication::focusWidget(), d.edtConta);
        digitar(d.edtConta, u("77"));
        for (const char* zero : {"0", "", "-3"}) {
            digitar(d.edtValor, u(zero));
            sair(d.edtValor);
            EXPECT_EQ(QApplication::focusWidget(), d.edtConta);
        }
        EXPECT_EQ(textos(), (QStringList{u("Informe um Banco que esteja Cadastrado"),
                                         u("Informe o número da conta desse cheque."),
                                         u("Informe um valor maior que zero para o cheque."),
                                         u("Informe um valor maior que zero para o cheque."),
                                         u("Informe um valor maior que zero para o cheque.")}));
        EXPECT_EQ(d.grdCheque->rowCount(), 2);   // title and the empty row: no cheque
        EXPECT_EQ(d.edtVlDigitado->text(), u("0,00"));
    });
    EXPECT_TRUE(pagamentoComposto->cheque->valor.eZero());
}

TEST_P(RegistroNaTela, DoisChequesContraOSolicitado) {
    struct Caso {
        const char* total;
        const char* desconto;   // the sale's discount: what is due is total - discount
        bool fecha;
        QStringList mensagens;
    } casos[] = {
        {"150", "0", true, {}},
        {"120", "0", false, {u("O somatório dos cheques digitados é MAIOR que o que resta a pagar!")}},
        {"120", "30", false, {u("O somatório dos cheques digitados é MAIOR que o que resta a pagar!")}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.total) + " - " + caso.desconto);
        pagamentoComposto.reset();
        roteiro.roteiro().mostradas.clear();
        ctx.desconto = R(caso.desconto);
        abrir(caso.total);
        EXPECT_EQ(pagamentoComposto->valorDesconto, R(caso.desconto));
        bool aberto = true;
        comDialogo<TfrmCheque>(Qt::Key_F8, [&](TfrmCheque& d) {
            cheque(d, cmc7("237", "0044", "000101", "0012345678"), "100");
            cheque(d, cmc7("001", "1234", "000102", "0000056789"), "50", 30);
            EXPECT_EQ(d.edtVlDigitado->text(), u("150,00"));
            EXPECT_EQ(colunaDaGrade(d, 0), (QStringList{u("000101"), u("000102"), QString()}));
            EXPECT_EQ(colunaDaGrade(d, 6), (QStringList{u("100,00"), u("50,00"), QString()}));
            EXPECT_EQ(QApplication::focusWidget(), d.Edit1);
            QTest::keyClick(d.Edit1, Qt::Key_F2);
            aberto = d.isVisible();
        });
        EXPECT_EQ(aberto, !caso.fecha);
        EXPECT_EQ(textos(), caso.mensagens);
        if (caso.fecha) {
            EXPECT_EQ(pagamentoComposto->cheque->valor, R("150"));
            ASSERT_EQ(pagamentoComposto->cheque->cheques.Count(), 2);
            const TCheque& segundo = *pagamentoComposto->cheque->cheques[1];
            EXPECT_EQ(segundo.numeroBanco, u("1"));
            EXPECT_EQ(segundo.agencia, u("1234"));
            EXPECT_EQ(segundo.numeroConta, u("0000056789"));
            EXPECT_EQ(segundo.compensacao, u("006"));
            EXPECT_EQ(segundo.valor, R("50"));
            EXPECT_EQ(segundo.data, QDate::currentDate().addDays(30));
            EXPECT_EQ(tela->lblCheque->text(), u("150,00"));
            EXPECT_TRUE(tela->btnConfirmar->isEnabled());
            EXPECT_EQ(tela->sgCheque->item(2, 2)->text(), u("000102"));
        } else {
            EXPECT_TRUE(pagamentoComposto->cheque->valor.eZero());
            EXPECT_TRUE(pagamentoComposto->cheque->cheques.isEmpty());
        }
        tela.reset();
        EXPECT_EQ(frmCheque, nullptr);   // freed with the payment screen
    }
}

// One sheet is one cheque: passed through the reader again, or typed with
// the zeros of its number, account or bank left out, it is refused and the
// grid, the sum and the sale's tender keep the first; another number, bank
// or account of the same number is another cheque.
TEST_P(RegistroNaTela, MesmaFolhaDuasVezesRecusada) {
    struct Caso {
        const char* nome;
        const char* banco;
        const char* conta;
        const char* numero;   // typed over the reader's
        bool recusado;
    } casos[] = {
        {"a mesma linha de novo", nullptr, nullptr, nullptr, true},
        {"número sem os zeros", nullptr, nullptr, "777", true},
        {"conta e número sem os zeros", nullptr, "12345678", "777", true},
        {"banco com zero", "0237", nullptr, "777", true},
        {"outro número", nullptr, nullptr, "778", false},
        {"outra conta", nullptr, "12345679", "777", false},
        {"outro banco", "1", nullptr, "777", false},
    };
    const QString recusa = u("O cheque 000777 do banco 237, agência 0044, conta 0012345678 já foi informado.");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        pagamentoComposto.reset();
        roteiro.roteiro().mostradas.clear();
        abrir("1000");
        comDialogo<TfrmCheque>(Qt::Key_F8, [&](TfrmCheque& d) {
            cheque(d, cmc7("237", "0044", "000777", "0012345678"), "100");
            digitar(d.Edit1, cmc7("237", "0044", "000777", "0012345678"));
            sair(d.Edit1);
            if (caso.banco) digitar(d.edtBanco, u(caso.banco));
            if (caso.conta) digitar(d.edtConta, u(caso.conta));
            if (caso.numero) digitar(d.edtCheque, u(caso.numero));
            digitar(d.edtValor, u("100"));
            sair(d.edtValor);
            EXPECT_EQ(colunaDaGrade(d, 0).size(), caso.recusado ? 2 : 3);
            EXPECT_EQ(d.edtVlDigitado->text(), caso.recusado ? u("100,00") : u("200,00"));
            if (caso.recusado) {
                // Nothing typed is lost: the operator corrects the number.
                EXPECT_EQ(QApplication::focusWidget(), d.edtCheque);
                EXPECT_FALSE(d.edtCheque->text().isEmpty());
            }
            QTest::keyClick(d.Edit1, Qt::Key_F2);
        });
        EXPECT_EQ(textos(), caso.recusado ? QStringList{recusa} : QStringList{});
        EXPECT_EQ(pagamentoComposto->cheque->cheques.Count(), caso.recusado ? 1 : 2);
        EXPECT_EQ(pagamentoComposto->cheque->valor, caso.recusado ? R("100") : R("200"));
        tela.reset();
    }
}

// The grid is editable: a row edited into a sheet another row holds is
// refused at F2, told in the dialog, and nothing reaches the tender.
TEST_P(RegistroNaTela, LinhaEditadaParaAMesmaFolhaRecusadaNoConfirmar) {
    abrir("1000");
    comDialogo<TfrmCheque>(Qt::Key_F8, [&](TfrmCheque& d) {
        cheque(d, cmc7("237", "0044", "000777", "0012345678"), "100");
        cheque(d, cmc7("237", "0044", "000778", "0012345678"), "50");
        d.grdCheque->item(2, 0)->setText(u("777 "));
        QTest::keyClick(d.Edit1, Qt::Key_F2);
        EXPECT_TRUE(d.isVisible());
    });
    EXPECT_EQ(textos(), QStringList{u("Motivo: O cheque 777 do banco 237, agência 0044, conta 0012345678 já foi "
                                      "informado.")});
    EXPECT_TRUE(pagamentoComposto->cheque->valor.eZero());
    EXPECT_TRUE(pagamentoComposto->cheque->cheques.isEmpty());
}

// A number in two rows: both go, and exactly their values leave the sum and
// the sale's tender.
TEST_P(RegistroNaTela, ExcluirUmNumeroEmDuasLinhasTiraAsDuas) {
    abrir("200");
    QStringList respostas{u("000777"), u("123")};
    roteiro.roteiro().responderTexto = [&](const QString& titulo, const QString& rotulo, QString& valor) {
        EXPECT_EQ(titulo, u("Exclusão de cheque"));
        EXPECT_EQ(rotulo, u("Entre com o número do cheque que você deseja excluir"));
        valor = respostas.takeFirst();
        return true;
    };
    comDialogo<TfrmCheque>(Qt::Key_F8, [&](TfrmCheque& d) {
        cheque(d, cmc7("237", "0044", "000777", "0012345678"), "100");
        cheque(d, cmc7("237", "0044", "000888", "0012345678"), "20");
        cheque(d, cmc7("001", "1234", "000777", "0000056789"), "30");
        QTest::keyClick(d.Edit1, Qt::Key_F2);
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_EQ(pagamentoComposto->cheque->cheques.Count(), 3);
    EXPECT_EQ(pagamentoComposto->cheque->valor, R("150"));

    comDialogo<TfrmCheque>(Qt::Key_F8, [&](TfrmCheque& d) {
        EXPECT_EQ(colunaDaGrade(d, 0), (QStringList{u("000777"), u("000888"), u("000777"), QString()}));
        QTest::keyClick(d.Edit1, Qt::Key_F3);
        EXPECT_EQ(colunaDaGrade(d, 0), (QStringList{u("000888"), QString()}));
        EXPECT_EQ(d.edtVlDigitado->text(), u("20,00"));
        // The sale's tender lost both cheques and their 130,00.
        EXPECT_EQ(pagamentoComposto->cheque->cheques.Count(), 1);
        EXPECT_EQ(pagamentoComposto->cheque->valor, R("20"));
        QTest::keyClick(d.Edit1, Qt::Key_F3);   // a number in no row
        EXPECT_EQ(colunaDaGrade(d, 0), (QStringList{u("000888"), QString()}));
        QTest::keyClick(d.Edit1, Qt::Key_F2);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(textos(), (QStringList{u("Cheque excluído com sucesso!"), u("Cheque não encontrado!")}));
    EXPECT_EQ(pagamentoComposto->cheque->valor, R("20"));
    ASSERT_EQ(pagamentoComposto->cheque->cheques.Count(), 1);
    EXPECT_EQ(pagamentoComposto->cheque->cheques[0]->numeroCheque, u("000888"));
    EXPECT_EQ(tela->sgCheque->item(1, 2)->text(), u("000888"));

    // The last one deleted too: the payment screen's grid is left with no cheque.
    respostas = {u("000888")};
    comDialogo<TfrmCheque>(Qt::Key_F8, [&](TfrmCheque& d) {
        QTest::keyClick(d.Edit1, Qt::Key_F3);
        QTest::keyClick(d.Edit1, Qt::Key_F2);
    });
    EXPECT_TRUE(pagamentoComposto->cheque->cheques.isEmpty());
    EXPECT_TRUE(pagamentoComposto->cheque->valor.eZero());
    EXPECT_EQ(tela->lblCheque->text(), u("0,00"));
    for (int linha = 1; linha < tela->sgCheque->rowCount(); ++linha)
        for (int coluna = 0; coluna < tela->sgCheque->columnCount(); ++coluna) {
            const QTableWidgetItem* celula = tela->sgCheque->item(linha, coluna);
            EXPECT_TRUE(!celula || celula->text().isEmpty()) << linha << "," << coluna;
        }
}

// The number typed to delete is read once: blanks around it dropped (typed or
// pasted) and its leading zeros not significant (the CMC7 line gives six
// digits, "000777", the operator reads and types "777"). Both the grid and
// the sale's tender lose the same rows; a number in no row is told so.
TEST_P(RegistroNaTela, ExcluirPeloNumeroDigitadoComBrancosEZeros) {
    abrir("200");
    struct Caso {
        const char* digitado;
        QStringList grade;   // the numbers left, then the empty last row
        const char* soma;
        const char* mensagem;
    };
    const std::vector<Caso> casos{
        {"   ", {u("000777"), u("000888"), u("000777"), u("000999"), QString()}, "155,00", "Cheque não encontrado!"},
        {"7770", {u("000777"), u("000888"), u("000777"), u("000999"), QString()}, "155,00", "Cheque não encontrado!"},
        {"000777 ", {u("000888"), u("000999"), QString()}, "25,00", "Cheque excluído com sucesso!"},
        {" 888", {u("000999"), QString()}, "5,00", "Cheque excluído com sucesso!"},
        {"\t0999\t", {QString()}, "0,00", "Cheque excluído com sucesso!"},
    };
    QStringList respostas;
    for (const Caso& c : casos) respostas << u(c.digitado);
    roteiro.roteiro().responderTexto = [&](const QString&, const QString&, QString& valor) {
        valor = respostas.takeFirst();
        return true;
    };
    comDialogo<TfrmCheque>(Qt::Key_F8, [&](TfrmCheque& d) {
        cheque(d, cmc7("237", "0044", "000777", "0012345678"), "100");
        cheque(d, cmc7("237", "0044", "000888", "0012345678"), "20");
        cheque(d, cmc7("001", "1234", "000777", "0000056789"), "30");
        cheque(d, cmc7("001", "1234", "000999", "0000056789"), "5");
        QTest::keyClick(d.Edit1, Qt::Key_F2);
    });
    ASSERT_EQ(pagamentoComposto->cheque->cheques.Count(), 4);

    comDialogo<TfrmCheque>(Qt::Key_F8, [&](TfrmCheque& d) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.digitado);
            QTest::keyClick(d.Edit1, Qt::Key_F3);
            EXPECT_EQ(textos().value(textos().size() - 1), u(c.mensagem));
            EXPECT_EQ(colunaDaGrade(d, 0), c.grade);
            EXPECT_EQ(d.edtVlDigitado->text(), u(c.soma));
            // The sale's tender holds exactly the rows the grid holds.
            QStringList doTender;
            for (const TCheque* ch : pagamentoComposto->cheque->cheques) doTender << ch->numeroCheque;
            EXPECT_EQ(doTender, c.grade.mid(0, c.grade.size() - 1));
            EXPECT_EQ(pagamentoComposto->cheque->valor.formatar(2), u(c.soma));
        }
        QTest::keyClick(d.Edit1, Qt::Key_F2);
    });
    EXPECT_TRUE(pagamentoComposto->cheque->cheques.isEmpty());
}

// A cell edited into something that is no date: told in the dialog, which
// stays open; the tender keeps what it had.
TEST_P(RegistroNaTela, CelulaInvalidaEMostradaNoDialogo) {
    abrir("100");
    comDialogo<TfrmCheque>(Qt::Key_F8, [&](TfrmCheque& d) {
        cheque(d, cmc7("237", "0044", "000101", "0012345678"), "60");
        d.grdCheque->item(1, 2)->setText(u("31/02/2025"));
        QTest::keyClick(d.Edit1, Qt::Key_F2);
        EXPECT_TRUE(d.isVisible());
    });
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, u("Motivo: '31/02/2025' não é uma data válida"));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, u("Erro"));
    EXPECT_TRUE(pagamentoComposto->cheque->valor.eZero());
}

// A value cell edited past the cent counts as a typed value does, at the
// cent on its exact decimal: the sum, the tender and each cheque agree (the
// cheque kept the edited 60,005 under a tender of 60,01; a cell of 0,004 left
// the dialog with no cheque and no word; deleting an edited cheque left its
// half cent in the sum).
TEST_P(RegistroNaTela, ValorEditadoNaGradeContadoNoCentavo) {
    const struct {
        const char* celula;
        const char* soma;       // edtVlDigitado once the grid is left
        const char* tender;     // "" : refused, the dialog stays open
        const char* mensagem;
    } casos[] = {
        {"60,005", "60,01", "60,01", nullptr},
        {"59,994", "59,99", "59,99", nullptr},
        {"-0,004", "0,00", "", "Motivo: O cheque 000101 deve ter um valor maior que zero."},
        {"0,004", "0,00", "", "Motivo: O cheque 000101 deve ter um valor maior que zero."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.celula);
        pagamentoComposto.reset();
        roteiro.roteiro().mostradas.clear();
        abrir("100");
        comDialogo<TfrmCheque>(Qt::Key_F8, [&](TfrmCheque& d) {
            cheque(d, cmc7("237", "0044", "000101", "0012345678"), "60");
            d.grdCheque->item(1, 6)->setText(u(caso.celula));
            d.grdCheque->setFocus();
            d.Edit1->setFocus();
            EXPECT_EQ(d.edtVlDigitado->text(), u(caso.soma));
            QTest::keyClick(d.Edit1, Qt::Key_F2);
            EXPECT_EQ(d.isVisible(), *caso.tender == 0);
        });
        if (*caso.tender) {
            EXPECT_TRUE(textos().isEmpty()) << textos().join(u(" | ")).toStdString();
            EXPECT_EQ(pagamentoComposto->cheque->valor, R(caso.tender));
            ASSERT_EQ(pagamentoComposto->cheque->cheques.Count(), 1);
            EXPECT_EQ(pagamentoComposto->cheque->cheques[0]->valor, R(caso.tender));
        } else {
            EXPECT_EQ(textos(), QStringList{u(caso.mensagem)});
            EXPECT_TRUE(pagamentoComposto->cheque->valor.eZero());
        }
        tela.reset();
    }

    // An edited cheque deleted leaves exactly the others in the sum.
    pagamentoComposto.reset();
    roteiro.roteiro().mostradas.clear();
    roteiro.roteiro().responderTexto = [](const QString&, const QString&, QString& valor) {
        valor = u("000101");
        return true;
    };
    abrir("100");
    comDialogo<TfrmCheque>(Qt::Key_F8, [&](TfrmCheque& d) {
        cheque(d, cmc7("237", "0044", "000101", "0012345678"), "10");
        cheque(d, cmc7("237", "0044", "000102", "0012345678"), "20");
        d.grdCheque->item(1, 6)->setText(u("10,005"));
        d.grdCheque->setFocus();
        d.Edit1->setFocus();
        EXPECT_EQ(d.edtVlDigitado->text(), u("30,01"));
        QTest::keyClick(d.Edit1, Qt::Key_F3);
        EXPECT_EQ(d.edtVlDigitado->text(), u("20,00"));
        QTest::keyClick(d.Edit1, Qt::Key_F2);
    });
    EXPECT_EQ(pagamentoComposto->cheque->valor, R("20"));
}

// A number cell edited to blanks: a row without a number is no cheque. The
// sum of the grid counted it (it looked at the text as it is) while the
// confirmation passed it by (it trims): the tender took 150,00 with one
// cheque of 100,00. One rule now: the sum leaves it out too, and the tender
// is what its cheques add up to.
TEST_P(RegistroNaTela, NumeroEmBrancoNaGradeNaoContaNaSomaNemNoPagamento) {
    abrir("150");
    comDialogo<TfrmCheque>(Qt::Key_F8, [&](TfrmCheque& d) {
        cheque(d, cmc7("237", "0044", "000101", "0012345678"), "100");
        cheque(d, cmc7("237", "0044", "000102", "0012345678"), "50");
        d.grdCheque->item(2, 0)->setText(u("   "));
        d.grdCheque->setFocus();
        d.Edit1->setFocus();
        EXPECT_EQ(d.edtVlDigitado->text(), u("100,00"));
        QTest::keyClick(d.Edit1, Qt::Key_F2);
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_EQ(pagamentoComposto->cheque->cheques.Count(), 1);
    EXPECT_EQ(pagamentoComposto->cheque->cheques[0]->numeroCheque, u("000101"));
    EXPECT_EQ(pagamentoComposto->cheque->valor, R("100"));
}

// --- the registration in the settlement of instalments ------------------------------------

class ChequesNaLiquidacao : public TendersNaTela {
protected:
    TDadosLiquidacaoCheques dados() const {
        TDadosLiquidacaoCheques d;
        d.cdPessoa = 5;
        d.dsVendedor = u("CLIENTE | 5");
        d.codigoOperador = u("17");
        d.textoBarraDeStatus = u("MARIA | Cx. 03");
        d.dataServidor = u("10/05/2024");
        return d;
    }
    // Opens a settlement's dialog for `valor`, lets `passos` type, confirms
    // with F2; true when the dialog closed.
    bool liquidar(const char* valor, const std::function<void(TfrmCheque&)>& passos,
                  TfrmCheque** aberto = nullptr) {
        auto d = std::make_unique<TfrmCheque>(nullptr, R(valor), c(), dados());
        EXPECT_EQ(d->caso(), TfrmCheque::Caso::Liquidacao);
        d->open();
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d.get()));
        passos(*d);
        QTest::keyClick(d->Edit1, Qt::Key_F2);
        const bool fechou = !d->isVisible();
        ultimo = std::move(d);
        if (aberto) *aberto = ultimo.get();
        return fechou;
    }
    QStringList cheques() {
        return linhas(c(),
                      QStringLiteral("select nrCodigo, cdBanco, dsAgencia, nrConta, dsCheque, dscomp, vlCheque, "
                                     "dtBompara, DtCompensacao, dtcadastro, dtAlteracao, dsstatus, dsDeb_Cred, cdPessoa, "
                                     "dsUsuario, dsVendedor, dsCorrentista, dsTel, dsNota, dsSitCheque from Cheque "
                                     "order by nrCodigo"),
                      "itttttmddddttitttttt");
    }
    std::unique_ptr<TfrmCheque> ultimo;
};

TEST_P(ChequesNaLiquidacao, TresChequesComCodigosSeguidos) {
    executar(QStringLiteral("insert into Cheque (nrCodigo, cdPessoa, vlCheque) values (70, 9, 1)"));
    const bool fechou = liquidar("300", [&](TfrmCheque& d) {
        digitar(d.EdtTitular, u("jose"));
        digitar(d.EdtTelefone, u("7999"));
        cheque(d, cmc7("237", "0044", "000001", "0012345678"), "100", 10);
        cheque(d, cmc7("237", "0044", "000002", "0012345678"), "120,5", 20);
        cheque(d, cmc7("001", "1234", "000003", "0000056789"), "79,5", 30);
    });
    EXPECT_TRUE(fechou);
    EXPECT_TRUE(roteiro.mostradas().empty()) << textos().join(u(" / ")).toStdString();
    EXPECT_EQ(j(cheques()),
              j(QStringList{u("70|null|null|null|null|null|1,00|null|null|null|null|null|null|9|null|null|null|null|"
                             "null|null"),
                           u("71|237|0044|0012345678|000001|006|100,00|%1|%1|10/05/2024|10/05/2024|A|C|5|"
                             "17 MARIA | Cx. 03|CLIENTE ||JOSE|7999|null|null")
                               .arg(hojeTexto(10)),
                           u("72|237|0044|0012345678|000002|006|120,50|%1|%1|10/05/2024|10/05/2024|A|C|5|"
                             "17 MARIA | Cx. 03|CLIENTE ||JOSE|7999|null|null")
                               .arg(hojeTexto(20)),
                           u("73|1|1234|0000056789|000003|006|79,50|%1|%1|10/05/2024|10/05/2024|A|C|5|"
                             "17 MARIA | Cx. 03|CLIENTE ||JOSE|7999|null|null")
                               .arg(hojeTexto(30))}));
    EXPECT_EQ(ultimo->codigosGravados(), (QList<int>{71, 72, 73}));
    // Its own payment holds the tender; the program's current one is untouched.
    ASSERT_NE(ultimo->pagamentoDaLiquidacao(), nullptr);
    EXPECT_EQ(ultimo->pagamentoDaLiquidacao()->cheque->valor, R("300"));
    EXPECT_EQ(ultimo->pagamentoDaLiquidacao()->cheque->cheques.Count(), 3);
    EXPECT_EQ(pagamentoComposto, nullptr);
}

// The third insert fails: none is written, the reason is told and the dialog
// stays open; once the cause is gone the same confirmation writes all three.
TEST_P(ChequesNaLiquidacao, TerceiroFalhaENenhumEGravado) {
    if (c().motor() == db::Motor::PostgreSQL) {
        c().executar(QStringLiteral("CREATE FUNCTION recusa_cheque() RETURNS trigger AS $$ BEGIN "
                                    "IF NEW.dsCheque = '000003' THEN RAISE EXCEPTION 'cheque recusado'; END IF; "
                                    "RETURN NEW; END $$ LANGUAGE plpgsql"));
        c().executar(QStringLiteral("CREATE TRIGGER recusa_cheque BEFORE INSERT ON Cheque FOR EACH ROW "
                                    "EXECUTE FUNCTION recusa_cheque()"));
    } else {
        c().executar(QStringLiteral("CREATE TRIGGER recusa_cheque BEFORE INSERT ON Cheque "
                                    "WHEN NEW.dsCheque = '000003' BEGIN SELECT RAISE(ABORT, 'cheque recusado'); END"));
    }
    TfrmCheque* dialogo = nullptr;
    const bool fechou = liquidar(
        "300",
        [&](TfrmCheque& d) {
            cheque(d, cmc7("237", "0044", "000001", "0012345678"), "100");
            cheque(d, cmc7("237", "0044", "000002", "0012345678"), "100");
            cheque(d, cmc7("237", "0044", "000003", "0012345678"), "100");
        },
        &dialogo);
    EXPECT_FALSE(fechou);
    EXPECT_TRUE(cheques().isEmpty());
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_TRUE(roteiro.mostradas()[0].texto.startsWith(u("Não foi possível salvar o(s) cheque(s). Motivo: ")));
    EXPECT_TRUE(roteiro.mostradas()[0].texto.contains(u("cheque recusado")));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, u("Erro ao salvar este pedido."));
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Erro);
    EXPECT_EQ(dialogo->pagamentoDaLiquidacao(), nullptr);

    if (c().motor() == db::Motor::PostgreSQL) {
        c().executar(QStringLiteral("DROP TRIGGER recusa_cheque ON Cheque"));
        c().executar(QStringLiteral("DROP FUNCTION recusa_cheque()"));
    } else {
        c().executar(QStringLiteral("DROP TRIGGER recusa_cheque"));
    }
    QTest::keyClick(dialogo->Edit1, Qt::Key_F2);
    EXPECT_FALSE(dialogo->isVisible());
    EXPECT_EQ(linhas(c(), QStringLiteral("select nrCodigo, dsCheque from Cheque order by nrCodigo"), "it"),
              (QStringList{u("1|000001"), u("2|000002"), u("3|000003")}));
}

// A sale's payment with its registered cheques is on screen: the settlement
// works on its own payment and its own dialog, twice in a row.
TEST_P(ChequesNaLiquidacao, ComOPagamentoDaVendaNaTelaDuasVezes) {
    turno.cfg.cadastrarCehque = true;
    abrir("100");
    comDialogo<TfrmCheque>(Qt::Key_F8, [&](TfrmCheque& d) {
        cheque(d, cmc7("237", "0044", "000900", "0012345678"), "100");
        QTest::keyClick(d.Edit1, Qt::Key_F2);
    });
    ASSERT_NE(frmCheque, nullptr);
    TfrmCheque* daVenda = frmCheque;
    ASSERT_EQ(pagamentoComposto->cheque->cheques.Count(), 1);
    TPagamentoComposto* daTela = pagamentoComposto.get();

    for (const char* numero : {"000001", "000002"}) {
        SCOPED_TRACE(numero);
        EXPECT_TRUE(liquidar("50", [&](TfrmCheque& d) {
            EXPECT_NE(&d, daVenda);
            cheque(d, cmc7("001", "1234", numero, "0000056789"), "50");
        }));
        EXPECT_EQ(ultimo->pagamentoDaLiquidacao()->cheque->cheques[0]->numeroCheque, u(numero));
    }
    EXPECT_EQ(linhas(c(), QStringLiteral("select nrCodigo, dsCheque, vlCheque from Cheque order by nrCodigo"), "itm"),
              (QStringList{u("1|000001|50,00"), u("2|000002|50,00")}));
    EXPECT_EQ(frmCheque, daVenda);
    EXPECT_EQ(pagamentoComposto.get(), daTela);
    EXPECT_EQ(pagamentoComposto->cheque->valor, R("100"));
    ASSERT_EQ(pagamentoComposto->cheque->cheques.Count(), 1);
    EXPECT_EQ(pagamentoComposto->cheque->cheques[0]->numeroCheque, u("000900"));
    EXPECT_EQ(colunaDaGrade(*daVenda, 0), (QStringList{u("000900"), QString()}));
}

// A settlement's sum above what it asked for is refused by that amount.
TEST_P(ChequesNaLiquidacao, SomaAcimaDoSolicitadoFicaAberto) {
    EXPECT_FALSE(liquidar("80", [&](TfrmCheque& d) { cheque(d, cmc7("237", "0044", "000001", "0012345678"), "90"); }));
    EXPECT_EQ(textos(), QStringList{u("O somatório dos cheques digitados é MAIOR que o que resta a pagar!")});
    EXPECT_TRUE(cheques().isEmpty());
}

// A settlement is stored with its amount in cheques before the dialog opens:
// a sum below it closed the dialog as in the sale (where the tender takes
// what was typed), leaving a settlement of 100,00 in cheques with 60,00 of
// cheques registered, without a word. It stays open and says what is
// missing; the missing cheque typed, both are written. Deleting every cheque
// is still the way out (none registered, which the settlement tells).
TEST_P(ChequesNaLiquidacao, SomaAbaixoDoSolicitadoFicaAberto) {
    const QString faltam = u("O somatório dos cheques digitados (60,00) é menor que o valor da baixa em cheques "
                             "(100,00). Informe os cheques que faltam, ou exclua todos para registrá-los depois no "
                             "cadastro de cheques.");
    TfrmCheque* dialogo = nullptr;
    EXPECT_FALSE(liquidar(
        "100", [&](TfrmCheque& d) { cheque(d, cmc7("237", "0044", "000001", "0012345678"), "60"); }, &dialogo));
    EXPECT_EQ(textos(), QStringList{faltam});
    EXPECT_TRUE(cheques().isEmpty());
    EXPECT_EQ(dialogo->pagamentoDaLiquidacao(), nullptr);
    EXPECT_TRUE(dialogo->codigosGravados().isEmpty());

    roteiro.roteiro().mostradas.clear();
    cheque(*dialogo, cmc7("001", "1234", "000002", "0000056789"), "40");
    QTest::keyClick(dialogo->Edit1, Qt::Key_F2);
    EXPECT_FALSE(dialogo->isVisible());
    EXPECT_TRUE(roteiro.mostradas().empty()) << textos().join(u(" / ")).toStdString();
    EXPECT_EQ(linhas(c(), QStringLiteral("select dsCheque, vlCheque from Cheque order by nrCodigo"), "tm"),
              (QStringList{u("000001|60,00"), u("000002|40,00")}));
    EXPECT_EQ(dialogo->pagamentoDaLiquidacao()->cheque->valor, R("100"));

    // The way out: the typed cheque deleted, nothing is registered.
    executar(QStringLiteral("delete from Cheque"));
    roteiro.roteiro().mostradas.clear();
    roteiro.roteiro().responderTexto = [](const QString&, const QString&, QString& valor) {
        valor = QStringLiteral("000003");
        return true;
    };
    EXPECT_TRUE(liquidar("100", [&](TfrmCheque& d) {
        cheque(d, cmc7("237", "0044", "000003", "0012345678"), "60");
        QTest::keyClick(d.Edit1, Qt::Key_F2);
        EXPECT_TRUE(d.isVisible());
        QTest::keyClick(d.Edit1, Qt::Key_F3);
        EXPECT_EQ(d.edtVlDigitado->text(), u("0,00"));
    }));
    EXPECT_EQ(textos(), (QStringList{faltam, u("Cheque excluído com sucesso!"), u("Nenhum cheque foi informado!")}));
    EXPECT_TRUE(cheques().isEmpty());
    EXPECT_TRUE(ultimo->codigosGravados().isEmpty());
}

// Amounts on a tie are rounded on their exact decimal, never through a
// double: 1,005 asked shows 1,01; a cheque of 0,285 is 0,29 in the grid and
// in the sum (the double's 0,28499… gave 0,28 and 1,00).
TEST_P(ChequesNaLiquidacao, EmpatesArredondadosNoValorExato) {
    liquidar("1,005", [&](TfrmCheque& d) {
        EXPECT_EQ(d.EdtSolicitado->text(), u("1,01"));
        cheque(d, cmc7("237", "0044", "000001", "0012345678"), "0,285");
        EXPECT_EQ(colunaDaGrade(d, 6), (QStringList{u("0,29"), QString()}));
        EXPECT_EQ(d.edtVlDigitado->text(), u("0,29"));
        cheque(d, cmc7("237", "0044", "000002", "0012345678"), "0,145");
        EXPECT_EQ(d.edtVlDigitado->text(), u("0,44"));
    });
}

// A cheque's value is rounded once, at the cent on its typed digits: 0,28495
// is 0,28 (it was read at four places first, 0,2850, and then shown and
// summed as 0,29); 1,00495 is 1,00 and 0,995 is 1,00.
TEST_P(ChequesNaLiquidacao, ValorDoChequeArredondadoUmaVez) {
    liquidar("5", [&](TfrmCheque& d) {
        cheque(d, cmc7("237", "0044", "000001", "0012345678"), "0,28495");
        EXPECT_EQ(colunaDaGrade(d, 6), (QStringList{u("0,28"), QString()}));
        EXPECT_EQ(d.edtVlDigitado->text(), u("0,28"));
        cheque(d, cmc7("237", "0044", "000002", "0012345678"), "1,00495");
        cheque(d, cmc7("237", "0044", "000003", "0012345678"), "0,995");
        EXPECT_EQ(colunaDaGrade(d, 6), (QStringList{u("0,28"), u("1,00"), u("1,00"), QString()}));
        EXPECT_EQ(d.edtVlDigitado->text(), u("2,28"));
    });
}

// A cheque typed by hand after another (the number is emptied once a cheque
// is in; the other fields stay) without its number: it went into the grid
// and into the typed sum (100,00 shown against the 100,00 asked), but a row
// without a number is no cheque, so the confirmation summed again without it
// and closed, registering 60,00 of the 100,00 the settlement had counted as
// cheques, without a word. It is refused as it is typed, and the number
// asked for.
TEST_P(ChequesNaLiquidacao, ChequeSemNumeroRecusadoAoEntrar) {
    const bool fechou = liquidar("100", [&](TfrmCheque& d) {
        cheque(d, cmc7("237", "0044", "000001", "0012345678"), "60");
        EXPECT_TRUE(d.edtCheque->text().isEmpty());
        // The next one by hand: the reader's field emptied, nothing read.
        d.Edit1->clear();
        for (const char* numero : {"", "   "}) {
            SCOPED_TRACE(std::string("[") + numero + "]");
            roteiro.roteiro().mostradas.clear();
            d.edtCheque->setText(u(numero));
            digitar(d.edtValor, u("40"));
            sair(d.edtValor);
            EXPECT_EQ(textos(), QStringList{u("Informe o número desse cheque.")});
            EXPECT_EQ(QApplication::focusWidget(), d.edtCheque);
            EXPECT_EQ(colunaDaGrade(d, 0), (QStringList{u("000001"), QString()}));
            EXPECT_EQ(d.edtVlDigitado->text(), u("60,00"));
        }
        digitar(d.edtCheque, u("000002"));
        digitar(d.edtValor, u("40"));
        sair(d.edtValor);
        EXPECT_EQ(d.edtVlDigitado->text(), u("100,00"));
        roteiro.roteiro().mostradas.clear();
    });
    EXPECT_TRUE(fechou);
    EXPECT_TRUE(roteiro.mostradas().empty()) << textos().join(u(" / ")).toStdString();
    EXPECT_EQ(linhas(c(), QStringLiteral("select dsCheque, vlCheque from Cheque order by nrCodigo"), "tm"),
              (QStringList{u("000001|60,00"), u("000002|40,00")}));
}

// A settlement's cheques (under the settlement step's key) whose COMMIT
// answer is lost, on PostgreSQL through the suite's proxy: reached and
// stored, the dialog closes, the cheques registered (before: «Não foi possível
// salvar o(s) cheque(s).», the dialog open, and the settlement went on to
// say the cheques were not registered: registered again by hand, twice);
// never reached, it says so and the next F2 stores them once; the server out
// of reach for the look-up, it says it cannot tell, never «not stored».
TEST_P(ChequesNaLiquidacao, RespostaDoCommitPerdidaDitaPeloQueFicouGravado) {
    if (c().motor() != db::Motor::PostgreSQL) GTEST_SKIP() << "o corte do COMMIT é do PostgreSQL";
    const struct {
        CorteDoCommit corte;
        bool fechaNoCorte;
        const char* mensagem;   // what the operator reads at the cut ("": nothing)
    } casos[] = {
        {COMMIT_CHEGOU, true, ""},
        {COMMIT_NAO_CHEGOU, false, "A conexão com o banco de dados caiu antes de a gravação ser confirmada, e os "
                                   "cheques de R$ 100,00 da baixa do cliente 5 não foram gravados."},
        {COMMIT_CHEGOU_FORA_DO_AR, false,
         "Não foi possível confirmar se os cheques de R$ 100,00 da baixa do cliente 5 foram gravados."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.corte.nome);
        executar(QStringLiteral("delete from Cheque"));
        CaixaComCorte caixa = abrirCaixaComCorte(banco().stringConexao());
        ASSERT_TRUE(caixa.conexao);
        TDadosLiquidacaoCheques d = dados();
        d.operacao = db::novaOperacao(QStringLiteral("CHEQUES"), 3);
        auto dlg = std::make_unique<TfrmCheque>(nullptr, R("100"), *caixa.conexao, d);
        dlg->open();
        dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        cheque(*dlg, cmc7("237", "0044", "000001", "0012345678"), "100");
        roteiro.roteiro().mostradas.clear();
        caixa.cortando(caso.corte, [&] { QTest::keyClick(dlg->Edit1, Qt::Key_F2); });
        const QString contados = u("select count(*) from Cheque");
        EXPECT_EQ(dlg->isVisible(), !caso.fechaNoCorte) << textos().join(u(" / ")).toStdString();
        if (*caso.mensagem == 0) {
            EXPECT_TRUE(roteiro.mostradas().empty()) << textos().join(u(" / ")).toStdString();
        } else {
            ASSERT_EQ(textos().size(), 1) << textos().join(u(" / ")).toStdString();
            EXPECT_TRUE(textos()[0].contains(u(caso.mensagem))) << textos()[0].toStdString();
        }
        // With the server in reach, F2 on an open dialog stores them, once.
        if (dlg->isVisible()) {
            roteiro.roteiro().mostradas.clear();
            QTest::keyClick(dlg->Edit1, Qt::Key_F2);
            EXPECT_FALSE(dlg->isVisible()) << textos().join(u(" / ")).toStdString();
        }
        EXPECT_EQ(linhas(c(), contados, "i"), QStringList{u("1")});
        EXPECT_TRUE(dlg->registrados());
    }
}

// Behind a connection pooler (the till cannot end its old session), a
// settlement's cheques whose COMMIT never reached the server: the look-up
// claims their key and says they were not stored; the new key it gives is
// handed to the settlement at once (a stop before the next F2 finds it in
// the settlement's file), and that F2 stores them, once, under it.
TEST_P(ChequesNaLiquidacao, NoIntermediarioConfirmadosDeNovoGravadosUmaVez) {
    if (c().motor() != db::Motor::PostgreSQL) GTEST_SKIP() << "o intermediário é do PostgreSQL";
    executar(QStringLiteral("delete from Cheque"));
    std::unique_ptr<ProxyPostgres> proxy = proxyNaFrente(banco().stringConexao());
    ASSERT_TRUE(proxy->indisponivel().isEmpty()) << proxy->indisponivel().toStdString();
    proxy->comoIntermediario(true);
    std::unique_ptr<db::Conexao> caixa = caixaPeloProxy(banco().stringConexao(), *proxy);
    caixa->definirTempoLimite(1);
    caixa->abrir();
    TDadosLiquidacaoCheques d = dados();
    d.operacao = db::novaOperacao(QStringLiteral("CHEQUES"), 3);
    // The settlement keeps the key: each key handed, with the cheques stored then.
    QStringList guardadas;
    d.guardarChave = [&](const db::Operacao& op) {
        guardadas << op.chave + u(" com ") + linhas(c(), u("select count(*) from Cheque"), "i").value(0);
        return true;
    };
    auto dlg = std::make_unique<TfrmCheque>(nullptr, R("100"), *caixa, d);
    dlg->open();
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    cheque(*dlg, cmc7("237", "0044", "000001", "0012345678"), "100");
    roteiro.roteiro().mostradas.clear();
    proxy->cortarNo("COMMIT", ProxyPostgres::Corte::AntesDeChegar);
    QTest::keyClick(dlg->Edit1, Qt::Key_F2);
    ASSERT_EQ(textos().size(), 1) << textos().join(u(" / ")).toStdString();
    EXPECT_TRUE(textos()[0].contains(u("cheques de R$ 100,00 da baixa do cliente 5 não foram gravados.")))
        << textos()[0].toStdString();
    EXPECT_TRUE(dlg->isVisible());
    // Handed before the next F2, nothing stored yet.
    ASSERT_EQ(guardadas.size(), 1);
    EXPECT_FALSE(guardadas[0].startsWith(d.operacao.chave)) << "a chave anulada foi entregue de novo";
    EXPECT_TRUE(guardadas[0].endsWith(u(" com 0"))) << guardadas[0].toStdString();
    roteiro.roteiro().mostradas.clear();
    QTest::keyClick(dlg->Edit1, Qt::Key_F2);
    EXPECT_FALSE(dlg->isVisible()) << textos().join(u(" / ")).toStdString();
    EXPECT_TRUE(dlg->registrados());
    EXPECT_EQ(linhas(c(), u("select count(*) from Cheque"), "i"), QStringList{u("1")});
    EXPECT_EQ(guardadas.size(), 1);
    EXPECT_EQ(linhas(c(), u("select count(*) from OperacaoCaixa where cdOperacao = '") +
                              guardadas[0].section(QLatin1Char(' '), 0, 0) + u("'"), "i"),
              QStringList{u("1")});
}

// Two tills registering settlement cheques at once never share a code.
TEST_P(ChequesNaLiquidacao, DuasConexoesAoMesmoTempoCodigosDistintos) {
    const TDadosLiquidacaoCheques d = dados();
    const NumerosDosCaixas r =
        emCaixasAoMesmoTempo(banco().stringConexao(), QStringLiteral("Liquidacao"), 2, 6,
                             [&](db::Conexao& conexao, int caixa, int vez) {
                                 TCheque ch;
                                 ch.numeroBanco = QStringLiteral("237");
                                 ch.numeroCheque = QStringLiteral("%1-%2").arg(caixa).arg(vez);
                                 ch.valor = R("10");
                                 ch.data = QDate::currentDate();
                                 QStringList codigos;
                                 for (int codigo : gravarChequesLiquidacao(conexao, {ch, ch}, d))
                                     codigos << QString::number(codigo);
                                 return codigos.join(QLatin1Char(','));
                             });
    EXPECT_TRUE(r.erros.isEmpty()) << r.erros.join(u(" / ")).toStdString();
    QSet<QString> todos;
    for (const QString& par : r.numeros) {
        const QStringList dois = par.split(QLatin1Char(','));
        ASSERT_EQ(dois.size(), 2);
        EXPECT_EQ(dois[1].toInt(), dois[0].toInt() + 1) << "os dois cheques de uma liquidação seguem juntos";
        for (const QString& n : dois) todos.insert(n);
    }
    EXPECT_EQ(todos.size(), 24);
    EXPECT_EQ(linhas(c(), QStringLiteral("select count(distinct nrCodigo), max(nrCodigo) from Cheque"), "ii"),
              QStringList{u("24|24")});
}

// The settlement's cheques whose COMMIT answer is lost, the three ways:
// they were told "Não foi possível salvar o(s) cheque(s)" even when they
// were stored, and the retry the dialog asks for (it has no other way out
// but deleting every cheque, which the settlement then tells as not
// registered) failed on their own key. Now the write is looked up: stored,
// the dialog closes as registered; not stored, the operator is told and F2
// writes them; unknown, the operator is told and F2 looks again. Written
// once, every message true. PostgreSQL only (the proxy cuts).
TEST_P(ChequesNaLiquidacao, CommitSemRespostaGravaUmaVezEDizOQueHouve) {
    if (GetParam() != db::Motor::PostgreSQL) GTEST_SKIP() << "o corte da conexão é feito no PostgreSQL";
    const QString oQue = u("os cheques de R$ 100,00 da baixa do cliente 5");
    const struct Caso {
        CorteDoCommit corte;
        QStringList aoCortar;     // what the operator reads at the F2 cut
        QStringList aoRepetir;    // and at the F2 that follows, when the dialog stays
    } casos[] = {
        {COMMIT_CHEGOU, {}, {}},
        {COMMIT_NAO_CHEGOU,
         {mensagemEscritaNaoGravada(oQue, u("foram gravados"), u("Pressione F2 para gravar novamente."),
                                    MomentoDaEscrita::CommitSemResposta)},
         {}},
        {COMMIT_CHEGOU_FORA_DO_AR,
         {mensagemEscritaEmDuvida(oQue, u("foram gravados"))},
         {mensagemPendenteGravada(oQue, u("foram gravados"))}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.corte.nome);
        executar(QStringLiteral("delete from Cheque"));
        roteiro.roteiro().mostradas.clear();
        CaixaComCorte caixa = abrirCaixaComCorte(banco().stringConexao());
        ASSERT_TRUE(caixa.conexao);
        TDadosLiquidacaoCheques dd = dados();
        dd.operacao = db::novaOperacao(QStringLiteral("CHEQUES"), 3);
        TfrmCheque d(nullptr, R("100"), *caixa.conexao, dd);
        d.open();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        cheque(d, cmc7("237", "0044", "000001", "0012345678"), "60");
        cheque(d, cmc7("237", "0044", "000002", "0012345678"), "40");
        caixa.cortando(caso.corte, [&] { QTest::keyClick(d.Edit1, Qt::Key_F2); });
        EXPECT_EQ(textos(), caso.aoCortar);
        if (d.isVisible()) {
            roteiro.roteiro().mostradas.clear();
            QTest::keyClick(d.Edit1, Qt::Key_F2);
            EXPECT_EQ(textos(), caso.aoRepetir);
        }
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Accepted);
        ASSERT_NE(d.pagamentoDaLiquidacao(), nullptr);
        EXPECT_EQ(d.pagamentoDaLiquidacao()->cheque->cheques.Count(), 2);
        EXPECT_EQ(linhas(c(), QStringLiteral("select dsCheque, vlCheque from Cheque order by nrCodigo"), "tm"),
                  (QStringList{u("000001|60,00"), u("000002|40,00")}));
    }
}

// A settlement on a shift that crossed midnight (or on a till whose clock is
// a day apart): the cheques' registration day is the shift's business date,
// as the sale store writes it for a sale's cheques and as the row's
// dtAlteracao already says. It was the computer's date: one row carrying
// two days, the evening's cheques registered on the next one.
TEST_P(ChequesNaLiquidacao, DiaDoCadastroEODoTurno) {
    const QDate turno = QDate::currentDate().addDays(-1);
    TDadosLiquidacaoCheques dd = dados();
    dd.dataServidor = turno.toString(QStringLiteral("dd/MM/yyyy"));
    TCheque ch;
    ch.numeroBanco = QStringLiteral("237");
    ch.numeroCheque = QStringLiteral("000001");
    ch.valor = R("100");
    ch.data = turno.addDays(30);
    ASSERT_EQ(gravarChequesLiquidacao(c(), {ch}, dd).size(), 1);
    EXPECT_EQ(linhas(c(), QStringLiteral("select dtcadastro, dtAlteracao, dtBompara from Cheque"), "ddd"),
              QStringList{QStringLiteral("%1|%1|%2").arg(dd.dataServidor, turno.addDays(30).toString(
                                                                              QStringLiteral("dd/MM/yyyy")))});
}

// The cheques step run again under a key an earlier attempt committed (the
// settlement taken up after a stop, its look-up not seeing a COMMIT still on
// its way): the write fails on the key and the dialog said "Não foi possível
// salvar", stuck, while the cheques were there. Told as stored, registered,
// nothing written twice.
TEST_P(ChequesNaLiquidacao, ChaveJaGravadaContaComoRegistrados) {
    TDadosLiquidacaoCheques dd = dados();
    dd.operacao = db::novaOperacao(QStringLiteral("CHEQUES"), 3);
    TCheque ch;
    ch.numeroBanco = QStringLiteral("237");
    ch.numeroCheque = QStringLiteral("000001");
    ch.valor = R("100");
    ch.data = QDate::currentDate();
    gravarChequesLiquidacao(c(), {ch}, dd);
    TfrmCheque d(nullptr, R("100"), c(), dd);
    d.open();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    cheque(d, cmc7("237", "0044", "000001", "0012345678"), "100");
    QTest::keyClick(d.Edit1, Qt::Key_F2);
    EXPECT_EQ(textos(), QStringList{u("Estes cheques já estavam gravados; nada foi gravado de novo.")});
    EXPECT_FALSE(d.isVisible());
    EXPECT_NE(d.pagamentoDaLiquidacao(), nullptr);
    EXPECT_EQ(linhas(c(), QStringLiteral("select dsCheque, vlCheque from Cheque order by nrCodigo"), "tm"),
              QStringList{u("000001|100,00")});
}

// A total with fractions of a centavo: the cheque and the transfer offer the
// amount due (the total at the cent), and the offer left by Tab and
// confirmed pays it (it was refused as "maior que o que resta a pagar" on
// every round, leaving the field rounding it again). Another amount above
// the remainder is still refused.
TEST_P(TendersNaTela, RestanteComFracaoDeCentavoPagoPelaOfertaDaForma) {
    struct Caso {
        const char* total;
        Qt::Key tecla;
        const char* digitado;   // nullptr keeps the offer
        const char* oferta;
        const char* pago;       // "" when refused
    } casos[] = {
        {"100,005", Qt::Key_F8, nullptr, "100,01", "100.01"},
        {"100,004", Qt::Key_F8, nullptr, "100,00", "100.00"},
        {"100,005", Qt::Key_F8, "100,02", "100,01", ""},
        {"100,005", Qt::Key_F10, nullptr, "100,01", "100.01"},
        {"0,005", Qt::Key_F10, nullptr, "0,01", "0.01"},
        {"100,005", Qt::Key_F10, "100,02", "100,01", ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.total) + (caso.tecla == Qt::Key_F8 ? " cheque " : " transferência ") +
                     (caso.digitado ? caso.digitado : "-"));
        pagamentoComposto.reset();
        abrir(caso.total);
        roteiro.roteiro().mostradas.clear();
        roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Ok; };
        QString oferta;
        const auto passos = [&](auto& d) {
            oferta = d.edtValor->text();
            if (caso.digitado) digitar(d.edtValor, u(caso.digitado));
            d.edtValor->setFocus();
            QTest::keyClick(d.edtValor, Qt::Key_Tab);   // leaves the field: rounded at the cent
            d.edtValor->setFocus();
            QTest::keyClick(d.edtValor, Qt::Key_F2);
            if (d.isVisible()) QTest::keyClick(d.edtValor, Qt::Key_F4);
        };
        if (caso.tecla == Qt::Key_F8)
            comDialogo<TfrmPagamentoCheque>(Qt::Key_F8, passos);
        else
            comDialogo<TfrmPagamentoTransferencia>(Qt::Key_F10, passos);
        EXPECT_EQ(oferta, u(caso.oferta));
        const Currency pago = caso.tecla == Qt::Key_F8 ? pagamentoComposto->cheque->valor
                                                        : pagamentoComposto->transferencia->valor;
        if (*caso.pago) {
            EXPECT_EQ(textos(), QStringList{});
            EXPECT_EQ(pago, R(caso.pago));
            EXPECT_TRUE(pagamentoComposto->valorAPagar().eZero());
        } else {
            EXPECT_EQ(textos(), QStringList{u("O valor é maior que o que resta a pagar!")});
            EXPECT_TRUE(pago.eZero());
        }
        tela.reset();
    }
}

// F2 pressed in the cheque or transfer amount (which does not leave the
// field): the tender is read at the cent on the typed digits, halves away
// from zero, as leaving the field shows it. It was taken with four places
// (60,005 paid 60,0050 of the 100,00 due).
TEST_P(TendersNaTela, FormaComF2NoCampoLevaOValorNoCentavo) {
    const struct {
        const char* digitado;
        const char* pago;   // "" when refused
    } casos[] = {{"60,005", "60.01"}, {"60,0049", "60.00"}, {"60,00495", "60.00"}, {"0,005", "0.01"},
                 {"99,995", "100"},   {"99,9999", "100"},   {"100,005", ""}};
    for (const Qt::Key tecla : {Qt::Key_F8, Qt::Key_F10}) {
        for (const auto& caso : casos) {
            SCOPED_TRACE(std::string(tecla == Qt::Key_F8 ? "cheque " : "transferência ") + caso.digitado);
            pagamentoComposto.reset();
            abrir("100");
            roteiro.roteiro().mostradas.clear();
            roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Ok; };
            const auto passos = [&](auto& d) {
                digitar(d.edtValor, u(caso.digitado));
                QTest::keyClick(d.edtValor, Qt::Key_F2);
            };
            if (tecla == Qt::Key_F8)
                comDialogo<TfrmPagamentoCheque>(Qt::Key_F8, passos);
            else
                comDialogo<TfrmPagamentoTransferencia>(Qt::Key_F10, passos);
            const Currency pago = tecla == Qt::Key_F8 ? pagamentoComposto->cheque->valor
                                                       : pagamentoComposto->transferencia->valor;
            if (*caso.pago) {
                EXPECT_EQ(textos(), QStringList{});
                EXPECT_EQ(pago.formatar(4).toStdString(), R(caso.pago).formatar(4).toStdString());
                EXPECT_EQ(pagamentoComposto->valorAPagar().formatar(4).toStdString(), (R("100") - R(caso.pago)).formatar(4).toStdString());
            } else {
                EXPECT_EQ(textos(), QStringList{u("O valor é maior que o que resta a pagar!")});
                EXPECT_TRUE(pago.eZero());
            }
            tela.reset();
        }
    }
}

// --- PIX and transfers ----------------------------------------------------------------------

TEST_P(TendersNaTela, TransferenciaTabelaDeValores) {
    struct Caso {
        const char* digitado;
        const char* mensagem;   // empty: none
        bool fecha;
        const char* campoDepois;
        const char* transferido;
    } casos[] = {
        {"80", "O valor é maior que o que resta a pagar!", false, "70", "30"},
        {"-5", "O pagamento em transferência deve ser maior que zero.", false, "70", "30"},
        {"0", "", false, "0", "30"},
        {"70", "", true, "", "100"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.digitado);
        pagamentoComposto.reset();
        abrir("100");
        pagamentoComposto->addPagamentoEmTransferencia(R("30"), QString(), u("17"), QString());
        roteiro.roteiro().mostradas.clear();
        bool aberto = false;
        QString campo;
        comDialogo<TfrmPagamentoTransferencia>(Qt::Key_F10, [&](TfrmPagamentoTransferencia& d) {
            EXPECT_EQ(d.edtValor->text(), u("70,00"));
            digitar(d.edtValor, u(caso.digitado));
            QTest::keyClick(d.edtValor, Qt::Key_F2);
            aberto = d.isVisible();
            campo = d.edtValor->text();
        });
        EXPECT_EQ(aberto, !caso.fecha);
        EXPECT_EQ(textos(), *caso.mensagem ? QStringList{u(caso.mensagem)} : QStringList{});
        if (!caso.fecha) {
            EXPECT_EQ(campo, u(caso.campoDepois));
        }
        EXPECT_EQ(pagamentoComposto->transferencia->valor, R(caso.transferido));
        tela.reset();
    }
}

TEST_P(TendersNaTela, PixEDepositoEmDuasAberturas) {
    abrir("50");
    comDialogo<TfrmPagamentoTransferencia>(Qt::Key_F10, [&](TfrmPagamentoTransferencia& d) {
        EXPECT_EQ(d.windowTitle(), u("Pagamento com PIX ou transferência"));
        EXPECT_TRUE(d.rbPix->isChecked());
        digitar(d.edtValor, u("30"));
        QTest::keyClick(d.edtValor, Qt::Key_F2);
    });
    comDialogo<TfrmPagamentoTransferencia>(Qt::Key_F10, [&](TfrmPagamentoTransferencia& d) {
        EXPECT_EQ(d.edtValor->text(), u("20,00"));
        QTest::keyClick(d.edtValor, Qt::Key_F6);
        EXPECT_TRUE(d.rbDeposito->isChecked());
        QTest::keyClick(d.edtValor, Qt::Key_F8);
        EXPECT_EQ(d.tPagEscolhido(), u("18"));
        QTest::keyClick(d.edtValor, Qt::Key_F6);
        QTest::keyClick(d.edtValor, Qt::Key_F2);
    });
    const TPagamentoEmTransferencia& t = *pagamentoComposto->transferencia;
    EXPECT_EQ(t.valor, R("50"));
    ASSERT_EQ(t.listaTransferencias.Count(), 2);
    EXPECT_EQ(t.listaTransferencias[0]->tPag, u("17"));
    EXPECT_EQ(t.listaTransferencias[0]->valor, R("30"));
    EXPECT_EQ(t.listaTransferencias[1]->tPag, u("16"));
    EXPECT_EQ(t.listaTransferencias[1]->valor, R("20"));
    EXPECT_TRUE(t.listaTransferencias[1]->_conta.isEmpty());   // no bank control: the account is optional
    EXPECT_EQ(tela->lblTransf->text(), u("50,00"));
    EXPECT_TRUE(tela->btnConfirmar->isEnabled());
    EXPECT_TRUE(roteiro.mostradas().empty());
}

TEST_P(TendersNaTela, ControleBancarioExigeConta) {
    turno.cfg.usa_Controle_Bancario = true;
    abrir("40");
    comDialogo<TfrmPagamentoTransferencia>(Qt::Key_F10, [&](TfrmPagamentoTransferencia& d) {
        // Banks with an active account only, and each bank's active accounts.
        QStringList bancos;
        for (int i = 0; i < d.CbnmBanco->count(); ++i) bancos << d.CbnmBanco->itemText(i);
        EXPECT_EQ(bancos, (QStringList{u("BANCO DO BRASIL | 1 | 1234"), u("BRADESCO | 237 | 0044")}));
        EXPECT_EQ(d.CbConta->count(), 0);
        QTest::keyClick(d.edtValor, Qt::Key_F2);
        EXPECT_TRUE(d.isVisible());
        d.CbnmBanco->setCurrentIndex(1);
        ASSERT_EQ(d.CbConta->count(), 1);
        EXPECT_EQ(d.CbConta->itemText(0), u("11111-1 | 2"));
        d.CbnmBanco->setCurrentIndex(0);
        ASSERT_EQ(d.CbConta->count(), 1);
        EXPECT_EQ(d.CbConta->itemText(0), u("56789-0 | 1"));
        QTest::keyClick(d.edtValor, Qt::Key_F2);
        EXPECT_TRUE(d.isVisible());   // the bank alone is not an account
        d.CbConta->setCurrentIndex(0);
        QTest::keyClick(d.edtValor, Qt::Key_F2);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(textos(), (QStringList{u("É obrigatório a seleção de uma conta corrente."),
                                     u("É obrigatório a seleção de uma conta corrente.")}));
    const TPagamentoEmTransferencia& t = *pagamentoComposto->transferencia;
    ASSERT_EQ(t.listaTransferencias.Count(), 1);
    EXPECT_EQ(t.listaTransferencias[0]->_conta, u("56789-0"));
    EXPECT_EQ(t.listaTransferencias[0]->participante, u("1"));
    EXPECT_EQ(t.listaTransferencias[0]->tPag, u("17"));
    EXPECT_EQ(t.conta, u("56789-0"));
}

// The shop's accounts are registered by the back-office program, which may
// leave the agency with blanks around it, empty or NULL (a digital wallet has
// none). With bank control on, choosing the bank offers its active accounts
// of that agency whatever the spelling, and the transfer takes the account.
TEST_P(TendersNaTela, AgenciaComBrancosOuNulaDeOutroProgramaOfereceAConta) {
    struct Caso {
        const char* agencia;   // nullptr: NULL
        const char* itemDoBanco;
    } casos[] = {
        {"0055 ", "CAIXA | 104 | 0055"},
        {" 0055", "CAIXA | 104 | 0055"},
        {nullptr, "CAIXA | 104 | "},
        {"", "CAIXA | 104 | "},
    };
    turno.cfg.usa_Controle_Bancario = true;
    executar(QStringLiteral("insert into Banco (cdBanco, nmBanco) values (104, 'CAIXA')"));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.agencia ? caso.agencia : "NULL");
        executar(QStringLiteral("delete from Conta where cdBanco = 104"));
        executar(QStringLiteral("insert into Conta (cdConta, cdBanco, nrAgencia, nrConta, ativo) values "
                                "(7, 104, :AG, '77777-7', 1), (8, 104, :AG2, '88888-8', 0)"),
                 {{"AG", caso.agencia ? QVariant(u(caso.agencia)) : QVariant()},
                  {"AG2", caso.agencia ? QVariant(u(caso.agencia)) : QVariant()}});
        pagamentoComposto.reset();
        roteiro.roteiro().mostradas.clear();
        abrir("40");
        QStringList bancos;
        QStringList contas;
        comDialogo<TfrmPagamentoTransferencia>(Qt::Key_F10, [&](TfrmPagamentoTransferencia& d) {
            for (int i = 0; i < d.CbnmBanco->count(); ++i) bancos << d.CbnmBanco->itemText(i);
            const int caixa = d.CbnmBanco->findText(u("CAIXA | 104 |"), Qt::MatchStartsWith);
            ASSERT_GE(caixa, 0);
            d.CbnmBanco->setCurrentIndex(caixa);
            for (int i = 0; i < d.CbConta->count(); ++i) contas << d.CbConta->itemText(i);
            if (d.CbConta->count() > 0) d.CbConta->setCurrentIndex(0);
            QTest::keyClick(d.edtValor, Qt::Key_F2);
        });
        EXPECT_EQ(bancos.filter(u("CAIXA")), QStringList{u(caso.itemDoBanco)}) << j(bancos);
        EXPECT_EQ(contas, QStringList{u("77777-7 | 7")});
        EXPECT_EQ(textos(), QStringList{});
        const TPagamentoEmTransferencia& t = *pagamentoComposto->transferencia;
        EXPECT_EQ(t.listaTransferencias.Count(), 1);
        if (t.listaTransferencias.Count() == 1) {
            EXPECT_EQ(t.listaTransferencias[0]->_conta, u("77777-7"));
            EXPECT_EQ(t.listaTransferencias[0]->participante, u("7"));
        }
        EXPECT_EQ(t.valor, R("40"));
        tela.reset();
    }
}

// A failure of the dialog's own database work is told by the dialog; nothing
// reaches the payment screen, which stays as it was.
TEST_P(TendersNaTela, FalhaAoAbrirTransferenciaEMostrada) {
    abrir("40");
    modulo().conexao().executar(QStringLiteral("DROP TABLE Conta"));
    tecla(Qt::Key_F10);
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_TRUE(roteiro.mostradas()[0].texto.startsWith(u("Motivo: ")));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, u("Erro"));
    EXPECT_TRUE(pagamentoComposto->transferencia->valor.eZero());
    EXPECT_TRUE(tela->isVisible());
}

// --- the sale paid with registered cheques and PIX, stored -----------------------------------

TEST_P(RegistroNaTela, VendaComChequesEPixGravadaPeloStore) {
    executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, dsAtivo) values (5, 'CLIENTE', 'N')"));
    executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal) values (101, 'A', 10)"));
    executar(QStringLiteral("insert into Cheque (nrCodigo, cdPessoa, vlCheque) values (70, 9, 1)"));
    executar(QStringLiteral("insert into MovConta (cdlancto, nrConta) values (41, 'X')"));
    executar(QStringLiteral("update Sequencial set nrPedidos = 123"));
    turno.cfg.usa_Controle_Bancario = true;

    abrir("200");
    comDialogo<TfrmCheque>(Qt::Key_F8, [&](TfrmCheque& d) {
        digitar(d.EdtTitular, u("ana"));
        cheque(d, cmc7("237", "0044", "000101", "0012345678"), "100");
        cheque(d, cmc7("001", "1234", "000102", "0000056789"), "50", 30);
        QTest::keyClick(d.Edit1, Qt::Key_F2);
    });
    comDialogo<TfrmPagamentoTransferencia>(Qt::Key_F10, [&](TfrmPagamentoTransferencia& d) {
        EXPECT_EQ(d.edtValor->text(), u("50,00"));
        d.CbnmBanco->setCurrentIndex(0);
        d.CbConta->setCurrentIndex(0);
        QTest::keyClick(d.edtValor, Qt::Key_F2);
    });
    ASSERT_TRUE(tela->btnConfirmar->isEnabled());

    cenario_gravacao::VendaEmBranco venda(c(), 3, 2);
    venda.item(QStringLiteral("101"), 1, 200);
    venda.v.pagamento = pagamentoComposto.get();
    TGravacaoVenda g(c(), nullptr);
    ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << textos().join(u(" / ")).toStdString();

    EXPECT_EQ(linhas(c(),
                     QStringLiteral("select nrCodigo, cdBanco, dsAgencia, nrConta, dsCheque, vlCheque, dtBompara, "
                                    "dsCorrentista, cdPessoa, dsNota from Cheque where nrCodigo > 70 order by nrCodigo"),
                     "ittttmdtit"),
              (QStringList{u("71|237|0044|0012345678|000101|100,00|%1|ANA|5|000124").arg(hojeTexto()),
                           u("72|1|1234|0000056789|000102|50,00|%1|ANA|5|000124").arg(hojeTexto(30))}));
    EXPECT_EQ(linhas(c(),
                     QStringLiteral("select dsExtenso, vlValor, dstPag, cdParticipante from Caixa "
                                    "order by vlValor, dsExtenso"),
                     "tmtt"),
              (QStringList{u("Ch a Prazo|50,00|null|null"), u("Depóst Bancário|50,00|17|1"),
                           u("Ch a Vista|100,00|null|null")}));
    EXPECT_EQ(linhas(c(), QStringLiteral("select cdlancto, nrConta, dstipo, vlValor, dsCheque from MovConta "
                                         "where cdlancto > 41"),
                     "ittmt"),
              QStringList{u("42|56789-0|C|50,00|000124")});
}

// "Bom Para" typed digit after digit over a date of November of a common
// year, as the operator reaches it with Tab: the day 31 of December, the 29th
// of February of a leap year are stored as typed, and a day February does not
// have is refused with the field's message, the cheque left out of the grid.
TEST_P(RegistroNaTela, BomParaDigitadoNoFimDoMesEDoAno) {
    executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, dsAtivo) values (5, 'CLIENTE', 'N')"));
    executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal) values (101, 'A', 10)"));
    const struct {
        const char* digitado;
        const char* gravado;   // empty: refused
    } casos[] = {
        {"31122030", "31/12/2030"},
        {"29022028", "29/02/2028"},
        {"31022031", ""},
    };
    int numero = 200;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.digitado);
        roteiro.roteiro().mostradas.clear();
        executar(QStringLiteral("delete from Cheque"));
        pagamentoComposto.reset();
        abrir("100");
        comDialogo<TfrmCheque>(Qt::Key_F8, [&](TfrmCheque& d) {
            auto* campo = d.findChild<QWidget*>(QStringLiteral("dtDeposito"));
            ASSERT_NE(campo, nullptr);
            digitar(d.EdtTitular, u("ana"));
            const QByteArray cheque = QByteArray::number(++numero).rightJustified(6, '0');
            digitar(d.Edit1, cmc7("237", "0044", cheque.constData(), "0012345678"));
            sair(d.Edit1);
            campo->setProperty("date", QDate(2029, 11, 10));
            d.Edit1->setFocus();
            campo->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(campo, QString::fromLatin1(caso.digitado));
            digitar(d.edtValor, u("100"));
            sair(d.edtValor);
            if (!*caso.gravado) {
                EXPECT_EQ(textos(), QStringList{u("A data Bom Para '31/02/2031' não é uma data válida.")});
                EXPECT_EQ(d.grdCheque->rowCount(), 2);   // title and the empty row: no cheque
                EXPECT_EQ(QApplication::focusWidget(), campo);
                return;
            }
            EXPECT_EQ(colunaDaGrade(d, 2).value(0), u(caso.gravado));
            QTest::keyClick(d.Edit1, Qt::Key_F2);
        });
        if (!*caso.gravado) {
            EXPECT_TRUE(!pagamentoComposto || !pagamentoComposto->cheque || pagamentoComposto->cheque->valor.eZero());
            tela.reset();
            continue;
        }
        ASSERT_TRUE(pagamentoComposto && pagamentoComposto->cheque);
        cenario_gravacao::VendaEmBranco venda(c(), 3, 2);
        venda.item(QStringLiteral("101"), 1, 100);
        venda.v.pagamento = pagamentoComposto.get();
        TGravacaoVenda g(c(), nullptr);
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << textos().join(u(" / ")).toStdString();
        EXPECT_EQ(linhas(c(), QStringLiteral("select dsCheque, dtBompara from Cheque"), "td"),
                  QStringList{u("000%1|%2").arg(numero).arg(u(caso.gravado))});
        tela.reset();
    }
}

// The computer's date a day or two ahead of the server's (its time zone far
// east, the server session's far west) on a shift opened the day before: a
// cheque left at its default "Bom Para" carries the server's date, the store
// books it at sight, and the day's till rows say so. (SQLite reads the
// computer's clock: there both dates move together.)
TEST_P(RegistroNaTela, ChequeNoPadraoEAVistaComOComputadorEmOutroDia) {
    executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, dsAtivo) values (5, 'CLIENTE', 'N')"));
    executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal) values (101, 'A', 10)"));
    struct FusoDoProcesso {
        QByteArray antes = qgetenv("TZ");
        bool tinha = qEnvironmentVariableIsSet("TZ");
        FusoDoProcesso() {
            qputenv("TZ", "UTC-14");
            tzset();
        }
        ~FusoDoProcesso() {
            if (tinha) qputenv("TZ", antes);
            else qunsetenv("TZ");
            tzset();
        }
    } fuso;
    if (c().motor() == db::Motor::PostgreSQL) executar(QStringLiteral("SET TIME ZONE -12"));
    const QDate servidor =
        QDate::fromString(linhas(c(), c().dialeto().sqlDataServidor(), "t").value(0), QStringLiteral("dd/MM/yyyy"));
    ASSERT_TRUE(servidor.isValid());
    if (c().motor() == db::Motor::PostgreSQL) {
        ASSERT_LT(servidor, QDate::currentDate()) << "a day apart";
    }
    turno.turno.dataServidor = servidor.addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));

    abrir("100");
    comDialogo<TfrmCheque>(Qt::Key_F8, [&](TfrmCheque& d) {
        EXPECT_EQ(d.dtDeposito->date(), servidor);
        digitar(d.Edit1, cmc7("237", "0044", "000101", "0012345678"));
        sair(d.Edit1);
        digitar(d.edtValor, u("100"));
        sair(d.edtValor);
        QTest::keyClick(d.Edit1, Qt::Key_F2);
    });
    ASSERT_TRUE(tela->btnConfirmar->isEnabled());

    cenario_gravacao::VendaEmBranco venda(c(), 3, 2);
    venda.item(QStringLiteral("101"), 1, 100);
    venda.v.pagamento = pagamentoComposto.get();
    TGravacaoVenda g(c(), nullptr);
    ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << textos().join(u(" / ")).toStdString();
    const QString data = servidor.toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(linhas(c(), QStringLiteral("select vlCheque, dtBompara from Cheque where cdPessoa = 5"), "md"),
              QStringList{u("100,00|") + data});
    EXPECT_EQ(linhas(c(), QStringLiteral("select dsExtenso, vlValor from Caixa"), "tm"),
              QStringList{u("Ch a Vista|100,00")});
}

INSTANCIAR_EM_CADA_BANCO(TendersNaTela);
INSTANCIAR_EM_CADA_BANCO(RegistroNaTela);
INSTANCIAR_EM_CADA_BANCO(ChequesNaLiquidacao);

} // namespace

} // namespace arquivo_ChequeTransferenciaTest
