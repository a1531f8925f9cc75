#include <gtest/gtest.h>

#include "core/TeclaEnter.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "customers/FrmNotaCidada.h"
#include "customers/formCdPessoa.h"
#include "sale/imports/ImportacaoPrevenda.h"
#include "sale/nfe/FrmDestinatario.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "platform/ui/Mensagem.h"
#include "sale/screen/FrmPrincipal.h"
#include "sale/store/MarcasPrevenda.h"
#include "tests/customers/CenarioPessoas.h"
#include "tests/fixtures/CaixaPeloProxy.h"
#include "tests/fixtures/GatilhoDeFalha.h"
#include "platform/db/OperacaoUnica.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FrmNotaCidadaTest {

namespace {

// The sale screen on the test database with the people of the scenario;
// the issuer is in AL.
class NotaCidadaEmBanco : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cenario::criarPessoas(modulo());
        definirPastaInstalacao(pasta.path());
        tela = std::make_unique<TPrincipal>();
        Principal = tela.get();
        tela->vEstado = QStringLiteral("AL");
        tela->turno.codigoOperador = QStringLiteral("51");
    }
    void TearDown() override {
        liberarFrmNotaCidada();
        tela.reset();
        Principal = nullptr;
        definirPastaInstalacao(QString());
        NaoProcessaMsg();
        TesteEmModulo::TearDown();
    }

    // Runs `passos` on the NFC-e form once it is shown modally; a form left
    // open by the steps is closed (and the test fails).
    void aoMostrar(std::function<void(TFrmNotaCidada&)> passos) {
        QTimer::singleShot(0, [passos] {
            TFrmNotaCidada* f = FrmNotaCidada;
            if (!f || !f->isVisible()) {
                ADD_FAILURE() << "a identificação não foi mostrada";
                return;
            }
            ativar(f);
            passos(*f);
            if (FrmNotaCidada && FrmNotaCidada->isVisible()) {
                ADD_FAILURE() << "a identificação ficou aberta";
                FrmNotaCidada->fechaForm = true;
                static_cast<QDialog*>(FrmNotaCidada)->reject();
            }
        });
    }
    // The window of the shortcuts (offscreen has no window manager to do it).
    static void ativar(QWidget* janela) {
        janela->activateWindow();
        QApplication::setActiveWindow(janela);
    }
    static void digitar(QWidget* w, const QString& texto) {
        w->setFocus();
        QTest::keyClicks(w, texto);
    }
    QStringList textos() const {
        QStringList t;
        for (const auto& m : roteiro.mostradas()) t << m.texto;
        return t;
    }

    QTemporaryDir pasta;
    ui::RoteiroAtivo roteiro;
    std::unique_ptr<TPrincipal> tela;
};

} // namespace

TEST_P(NotaCidadaEmBanco, CriacaoComOConsumidorPadrao) {
    executar(QStringLiteral("update Cliente set cdPessoa_1 = 51 where cdPessoa = 3"));
    TFrmNotaCidada f(tela.get());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Identificação do destinatário"));
    EXPECT_EQ(f.edtCodCliente->text(), QStringLiteral("3"));
    EXPECT_EQ(f.EdtNome->text(), QStringLiteral("CONSUMIDOR FINAL"));
    EXPECT_TRUE(f.EdtCpfCnpj->text().isEmpty());
    EXPECT_EQ(f.ufDestinatario, QStringLiteral("AL"));
    // Only the sellers' roles, and the consumer's seller preselected.
    EXPECT_EQ(f.cbbVendedor->count(), 2);
    EXPECT_EQ(f.cbbVendedor->currentText(), QStringLiteral("PEDRO CAIXA | 51"));
    EXPECT_EQ(f.Label4->text(), QStringLiteral("Observações"));
    EXPECT_EQ(f.Label10->text(), QStringLiteral("Caracteres Restantes:"));
    // The caption and the count side by side inside the frame, whatever the
    // font: "Caracteres Restantes: 80", not one over the other.
    for (const QString& restantes : {QStringLiteral("80"), QStringLiteral("7"), QStringLiteral("0")}) {
        f.lblCaracteresRestantes->setText(restantes);
        f.lblCaracteresRestantes->adjustSize();
        EXPECT_FALSE(f.Label10->geometry().intersects(f.lblCaracteresRestantes->geometry())) << restantes.toStdString();
        EXPECT_LT(f.Label10->geometry().right(), f.lblCaracteresRestantes->geometry().left());
        EXPECT_EQ(f.Label10->y(), f.lblCaracteresRestantes->y());
        EXPECT_LE(f.lblCaracteresRestantes->geometry().right(), f.Bevel1->geometry().right());
        EXPECT_GE(f.Label10->x(), f.Label4->geometry().right());
    }
    EXPECT_TRUE(f.Edit3->isHidden());
    EXPECT_FALSE(f.btnEntregarDomicilio->isEnabled());
    EXPECT_FALSE(f.chkEmail->isChecked());
    EXPECT_TRUE(processaMsgAtivo());

    // Esc and the close request do not close it.
    f.show();
    QTest::keyClick(f.EdtNome, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
}

TEST_P(NotaCidadaEmBanco, SemConsumidorOCodigoEMenosUm) {
    executar(QStringLiteral("update Pessoa set dsAtivo = 'N' where cdPessoa in (3, 7)"));
    TFrmNotaCidada f(tela.get());
    EXPECT_EQ(f.edtCodCliente->text(), QStringLiteral("-1"));
    EXPECT_TRUE(f.EdtNome->text().isEmpty());
}

TEST_P(NotaCidadaEmBanco, ConsumidorPadraoSemDocumento) {
    tela->dest = std::make_unique<TDestinatario2G>();   // the creation drops an old one
    tela->dest.reset();
    aoMostrar([](TFrmNotaCidada& f) {
        f.cbbVendedor->setCurrentIndex(f.cbbVendedor->findText(QStringLiteral("MARIA VENDEDORA | 50")));
        QTest::keyClick(f.EdtNome, Qt::Key_F2);
    });
    EXPECT_FALSE(tela->subirTelaDestinatario(-1, 0, Currency()));
    ASSERT_TRUE(tela->dest);
    EXPECT_EQ(tela->dest->_CODIGO, QStringLiteral("3"));
    EXPECT_EQ(tela->dest->_xNome, QStringLiteral("3-CONSUMIDOR FINAL"));
    EXPECT_TRUE(tela->dest->_CPF.isEmpty());
    EXPECT_TRUE(tela->dest->_CNPJ.isEmpty());
    EXPECT_EQ(tela->dest->_codigoVendedor, QStringLiteral("50"));
    EXPECT_EQ(tela->indPres, 1);
    EXPECT_TRUE(tela->isNFC);
    EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('\n')).toStdString();
}

TEST_P(NotaCidadaEmBanco, CpfValidoIdentificaOClientePeloEnter) {
    aoMostrar([](TFrmNotaCidada& f) {
        digitar(f.EdtCpfCnpj, cenario::CPF_JOSE);
        QTest::keyClick(f.EdtCpfCnpj, Qt::Key_Return);
        EXPECT_EQ(f.EdtNome->text(), QStringLiteral("JOSÉ DA SILVA"));
        EXPECT_EQ(f.edtCodCliente->text(), QStringLiteral("10"));
        f.cbbVendedor->setCurrentIndex(0);
        QTest::keyClick(f.EdtCpfCnpj, Qt::Key_F2);
    });
    tela->subirTelaDestinatario(-1, 0, Currency());
    ASSERT_TRUE(tela->dest);
    EXPECT_EQ(tela->dest->_CODIGO, QStringLiteral("10"));
    EXPECT_EQ(tela->dest->_CPF, cenario::CPF_JOSE);
    EXPECT_EQ(tela->dest->_xNome, QStringLiteral("10-JOSE DA SILVA"));
    EXPECT_FALSE(tela->precoDeVarejo);   // a wholesale customer
}

TEST_P(NotaCidadaEmBanco, CpfComDigitosErradosERecusado) {
    aoMostrar([this](TFrmNotaCidada& f) {
        f.cbbVendedor->setCurrentIndex(0);
        for (const char* errado : {"12345678908", "123456789091", "1234567890912"}) {
            f.EdtCpfCnpj->clear();
            digitar(f.EdtCpfCnpj, QString::fromLatin1(errado));
            QTest::keyClick(f.EdtCpfCnpj, Qt::Key_F2);
            EXPECT_TRUE(f.isVisible()) << errado;
        }
        EXPECT_FALSE(tela->dest);
        ASSERT_EQ(roteiro.mostradas().size(), 3u);
        for (const auto& m : roteiro.mostradas()) {
            EXPECT_EQ(m.texto, QStringLiteral("Digite novamente ou deixe em branco!!"));
            EXPECT_EQ(m.titulo, QStringLiteral("CPF ou CNPJ inválido."));
        }
        // A valid CPF of no customer is taken for the default consumer.
        f.EdtCpfCnpj->clear();
        digitar(f.EdtCpfCnpj, QStringLiteral("98765432100"));
        QTest::keyClick(f.EdtCpfCnpj, Qt::Key_F2);
    });
    tela->subirTelaDestinatario(-1, 0, Currency());
    ASSERT_TRUE(tela->dest);
    EXPECT_EQ(tela->dest->_CODIGO, QStringLiteral("3"));
    EXPECT_EQ(tela->dest->_CPF, QStringLiteral("98765432100"));
}

// José identified by his CPF, then the CPF replaced by one of nobody (the
// buyer gave another): the note is not José's. The identification goes back
// to the default consumer with the CPF typed, as a CPF of nobody does from
// the start; never José's code, name and wholesale price under another
// person's CPF. Confirmed with Enter after the new CPF, or with F2 at once.
TEST_P(NotaCidadaEmBanco, CpfTrocadoPorOutroDeNinguemNaoFicaComOClienteAnterior) {
    for (const bool enter : {true, false}) {
        SCOPED_TRACE(enter ? "Enter depois do CPF novo" : "F2 logo depois do CPF novo");
        liberarFrmNotaCidada();
        tela->dest.reset();
        aoMostrar([enter](TFrmNotaCidada& f) {
            f.cbbVendedor->setCurrentIndex(0);
            digitar(f.EdtCpfCnpj, cenario::CPF_JOSE);
            QTest::keyClick(f.EdtCpfCnpj, Qt::Key_Return);
            ASSERT_EQ(f.edtCodCliente->text(), QStringLiteral("10"));
            f.EdtCpfCnpj->clear();
            digitar(f.EdtCpfCnpj, QStringLiteral("98765432100"));
            if (enter) {
                QTest::keyClick(f.EdtCpfCnpj, Qt::Key_Return);
                EXPECT_EQ(f.edtCodCliente->text(), QStringLiteral("3"));
                EXPECT_EQ(f.EdtNome->text(), QStringLiteral("CONSUMIDOR FINAL"));
            }
            QTest::keyClick(f.EdtCpfCnpj, Qt::Key_F2);
        });
        tela->subirTelaDestinatario(-1, 0, Currency());
        ASSERT_TRUE(tela->dest);
        EXPECT_EQ(tela->dest->_CODIGO, QStringLiteral("3"));
        EXPECT_EQ(tela->dest->_CPF, QStringLiteral("98765432100"));
        EXPECT_FALSE(tela->dest->_xNome.contains(QStringLiteral("JOSE"))) << tela->dest->_xNome.toStdString();
        EXPECT_TRUE(tela->precoDeVarejo);
    }
}

TEST_P(NotaCidadaEmBanco, CnpjIdentificaAEmpresaNaConfirmacao) {
    aoMostrar([](TFrmNotaCidada& f) {
        f.cbbVendedor->setCurrentIndex(0);
        // Letters are dropped by the digit filter with a beep.
        digitar(f.EdtCpfCnpj, QStringLiteral("11a222333000181"));
        EXPECT_EQ(f.EdtCpfCnpj->text(), cenario::CNPJ_MERCADO);
        QTest::keyClick(f.EdtCpfCnpj, Qt::Key_F2);
    });
    tela->subirTelaDestinatario(-1, 0, Currency());
    EXPECT_GE(roteiro.roteiro().bips, 1);
    ASSERT_TRUE(tela->dest);
    EXPECT_EQ(tela->dest->_CODIGO, QStringLiteral("20"));
    EXPECT_EQ(tela->dest->_CNPJ, cenario::CNPJ_MERCADO);
    EXPECT_EQ(tela->dest->_xNome, QStringLiteral("20-MERCADO BOM"));
}

TEST_P(NotaCidadaEmBanco, PesquisaPorNomeEEnter) {
    aoMostrar([](TFrmNotaCidada& f) {
        QTimer::singleShot(0, [] {
            TfrmCdPessoa* p = frmCdPessoa;
            ASSERT_TRUE(p);
            ativar(p);
            EXPECT_EQ(p->windowTitle(), QStringLiteral("Buscar Pessoa"));
            EXPECT_EQ(p->LblListados->text(), QStringLiteral("Listados --> 3"));
            QTest::keyClicks(p->Edit1, QStringLiteral("jos"));
            EXPECT_EQ(p->LblListados->text(), QStringLiteral("Listados --> 1"));
            EXPECT_TRUE(p->Shape1->isVisible());
            QTest::keyClick(p->Edit1, Qt::Key_Return);
        });
        f.EdtNome->clear();
        QTest::keyClick(f.EdtNome, Qt::Key_Asterisk);
        EXPECT_FALSE(frmCdPessoa);
        EXPECT_EQ(f.edtCodCliente->text(), QStringLiteral("10"));
        EXPECT_EQ(f.EdtNome->text(), QStringLiteral("JOSÉ DA SILVA"));
        EXPECT_EQ(f.EdtCpfCnpj->text(), cenario::CPF_JOSE);
        EXPECT_EQ(f.ufDestinatario, QStringLiteral("AL"));
        // The customer's default seller.
        EXPECT_EQ(f.cbbVendedor->currentText(), QStringLiteral("MARIA VENDEDORA | 50"));
        EXPECT_TRUE(processaMsgAtivo());
        ativar(&f);   // back from the search
        QTest::keyClick(f.EdtCpfCnpj, Qt::Key_F2);
    });
    tela->subirTelaDestinatario(-1, 0, Currency());
    ASSERT_TRUE(tela->dest);
    EXPECT_EQ(tela->dest->_CODIGO, QStringLiteral("10"));
    EXPECT_EQ(tela->dest->_codigoVendedor, QStringLiteral("50"));
}

TEST_P(NotaCidadaEmBanco, PesquisaPorCodigoEListaVazia) {
    TFrmNotaCidada f(tela.get());
    TfrmCdPessoa p(&f);
    p.executaAdoDestinatario({QStringLiteral("C")});
    p.show();
    ativar(&p);
    QTest::keyClick(p.Edit1, Qt::Key_F4);
    EXPECT_EQ(p.Label1->text(), QStringLiteral("Digite o código"));
    QTest::keyClicks(p.Edit1, QStringLiteral("2"));
    ASSERT_EQ(p.linhas().size(), 1u);
    EXPECT_EQ(p.linhas()[0].Codigo, QStringLiteral("20"));
    QTest::keyClicks(p.Edit1, QStringLiteral("9"));
    EXPECT_EQ(p.LblListados->text(), QStringLiteral("Listados --> 0"));
    bool escolheu = false;
    p.aoEscolher = [&](const PessoaPesquisada&) { escolheu = true; };
    QTest::keyClick(p.Edit1, Qt::Key_Return);
    EXPECT_FALSE(p.isVisible());
    EXPECT_FALSE(escolheu);
}

// On entry the name is selected (a CPF typed replaces it, as the system's
// edits do); no caption runs into another or is cut, whatever the font;
// an operator who is no seller (the consumer's seller is "the operator")
// finds the first seller chosen, so F2 goes on at once.
TEST_P(NotaCidadaEmBanco, EntradaSelecionaRotulosInteirosEPrimeiroVendedor) {
    executar(QStringLiteral("update Cliente set cdPessoa_1 = 1 where cdPessoa = 3"));
    tela->turno.codigoOperador = QStringLiteral("52");   // GINA GERENTE: no seller
    aoMostrar([this](TFrmNotaCidada& f) {
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), f.EdtNome);
        EXPECT_EQ(f.EdtNome->selectedText(), f.EdtNome->text());
        EXPECT_FALSE(f.EdtNome->text().isEmpty());
        // Labels: whole and apart.
        QList<QLabel*> rotulos;
        for (QLabel* l : f.findChildren<QLabel*>())
            if (l->isVisible() && !l->text().isEmpty()) rotulos << l;
        for (QLabel* l : rotulos) {
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width()) << l->text().toStdString();
            EXPECT_TRUE(f.rect().contains(l->geometry())) << l->text().toStdString();
            for (QLabel* outro : rotulos)
                if (outro != l) {
                    EXPECT_FALSE(l->geometry().intersects(outro->geometry()))
                        << l->text().toStdString() << " / " << outro->text().toStdString();
                }
        }
        EXPECT_FALSE(f.Label1->geometry().intersects(f.cbbVendedor->geometry()));
        EXPECT_EQ(f.cbbVendedor->currentIndex(), 0);
        EXPECT_FALSE(f.cbbVendedor->currentText().isEmpty());
        // A CPF typed over the selected name takes its place.
        QTest::keyClicks(f.EdtNome, QStringLiteral("12345678909"));
        EXPECT_EQ(f.EdtNome->text(), QStringLiteral("12345678909"));
        QTest::keyClick(f.EdtNome, Qt::Key_Return);
        // Leaving the CPF field and coming back by Tab selects it too.
        f.EdtCpfCnpj->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(f.EdtCpfCnpj->selectedText(), f.EdtCpfCnpj->text());
        QTest::keyClick(f.EdtNome, Qt::Key_F2);
    });
    tela->subirTelaDestinatario(-1, 0, Currency());
    ASSERT_TRUE(tela->dest);
    EXPECT_EQ(tela->dest->_CODIGO.trimmed(), QStringLiteral("10"));
}

TEST_P(NotaCidadaEmBanco, SemVendedorNaoConfirma) {
    // A final consumer without a seller of its own.
    executar(QStringLiteral("update Cliente set cdPessoa_1 = NULL where cdPessoa = 1"));
    aoMostrar([this](TFrmNotaCidada& f) {
        // Nobody to preselect: the form starts on the first seller; with
        // the choice taken away F2 refuses.
        EXPECT_EQ(f.cbbVendedor->currentIndex(), 0);
        f.cbbVendedor->setCurrentIndex(-1);
        QTest::keyClick(f.EdtNome, Qt::Key_F2);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(textos(), QStringList{QStringLiteral(
                                "Para prosseguir com a venda, você precisa selecionar um vendedor.")});
        QTest::keyClick(f.EdtNome, Qt::Key_F4);
    });
    tela->subirTelaDestinatario(-1, 0, Currency());
    EXPECT_FALSE(tela->dest);
}

TEST_P(NotaCidadaEmBanco, CancelarLimpaAPrevendaENaoCriaDestinatario) {
    executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, nrObjeto) values (15, 51, 0)"));
    executar(QStringLiteral("insert into MemoOrcamento (nrOrcamento, dsMemo) values (15, 'LEVAR TROCO')"));
    tela->edtPrevendaC->setText(QStringLiteral("15"));
    tela->edtCodigoC->setText(QStringLiteral("789"));
    tela->edtPrecoC->setText(QStringLiteral("5,00"));
    tela->edtQtdC->setText(QStringLiteral("3"));
    tela->listaDePrevendas = std::make_unique<TLista<TPrevenda>>();
    tela->listaDePrevendas->Add(TPrevenda::Novo());
    aoMostrar([](TFrmNotaCidada& f) {
        EXPECT_EQ(f.memo1->toPlainText(), QStringLiteral("LEVAR TROCO"));
        // With a pre-sale every employee is offered.
        EXPECT_EQ(f.cbbVendedor->count(), 3);
        QTest::keyClick(f.EdtNome, Qt::Key_F4);
    });
    EXPECT_FALSE(tela->subirTelaDestinatario(-1, 0, Currency()));
    EXPECT_FALSE(tela->dest);
    EXPECT_TRUE(tela->listaDePrevendas->isEmpty());
    EXPECT_TRUE(tela->edtPrevendaC->text().isEmpty());
    EXPECT_TRUE(tela->edtCodigoC->text().isEmpty());
    EXPECT_EQ(tela->edtPrecoC->text(), QStringLiteral("0,00"));
    EXPECT_EQ(tela->edtQtdC->text(), QStringLiteral("1"));
}

// F4 gives the typed pre-sale back to the other stations when this till set
// its mark (a printed one stays as it is); a mark another till set stays its
// own; a release that fails is told, the mark stays named as this till's, and
// the form closes all the same.
TEST_P(NotaCidadaEmBanco, F4LiberaAPrevendaDigitada) {
    struct Caso {
        const char* nome;
        bool marcaPropria;
        const char* impresso;
        bool falha;
        const char* emUsoDepois;
        QList<int> marcasDepois;
        QStringList textos;
    };
    const Caso casos[] = {
        {"pré-venda marcada por este caixa volta às outras estações", true, "N", false, "N", {}, {}},
        {"pré-venda impressa fica como está", true, "S", false, "S", {}, {}},
        {"marca de outro caixa fica", false, "N", false, "S", {}, {}},
        {"falha na liberação é avisada", true, "N", true, "S", {15},
         {QStringLiteral("Não foi possível liberar a pré-venda 15 para as outras estações. Motivo: ")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("delete from Orcamento"));
        QFile::remove(TPrincipal::caminhoMarcasPrevenda());
        executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, nrObjeto, dsEmUso, dsImpresso) "
                                "values (15, 51, 0, 'S', :impresso)"),
                 {{"impresso", QString::fromLatin1(c.impresso)}});
        if (c.marcaPropria) {
            // As this till's load sets it: the row names the till, the file the number.
            const TDonoDaMarca dono = tela->donoDasMarcas();
            executar(QStringLiteral("update Orcamento set cdCaixaEmUso = :c, idEmUso = :i where nrOrcamento = 15"),
                     {{"c", dono.caixa}, {"i", dono.id}});
            tela->registrarMarcaPropria(15);
        }
        if (c.falha)
            criarGatilhoDeFalha(modulo().conexao(), QStringLiteral("orcamento_preso"), QStringLiteral("Orcamento"),
                                QStringLiteral("1 = 1"), QStringLiteral("pré-venda presa"));
        roteiro.roteiro().mostradas.clear();
        tela->edtPrevendaC->setText(QStringLiteral("15"));
        aoMostrar([](TFrmNotaCidada& f) { QTest::keyClick(f.EdtNome, Qt::Key_F4); });
        EXPECT_FALSE(tela->subirTelaDestinatario(-1, 0, Currency()));
        EXPECT_FALSE(tela->dest);
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select dsEmUso from Orcamento where nrOrcamento = 15"));
        q.open();
        EXPECT_EQ(q.campo(0).asString(), QString::fromLatin1(c.emUsoDepois));
        q.close();
        EXPECT_EQ(lerMarcasPrevenda(TPrincipal::caminhoMarcasPrevenda()), c.marcasDepois);
        const QStringList t = textos();
        ASSERT_EQ(t.size(), c.textos.size()) << t.join(QStringLiteral(" / ")).toStdString();
        for (int i = 0; i < t.size(); ++i) {
            EXPECT_TRUE(t[i].startsWith(c.textos[i])) << t[i].toStdString();
            EXPECT_TRUE(t[i].contains(QStringLiteral("pré-venda presa"))) << t[i].toStdString();
        }
        if (c.falha) removerGatilhoDeFalha(modulo().conexao(), QStringLiteral("orcamento_preso"), QStringLiteral("Orcamento"));
    }
}

TEST_P(NotaCidadaEmBanco, ClienteConhecidoPreenchidoETaxaDeEntrega) {
    aoMostrar([](TFrmNotaCidada& f) {
        EXPECT_EQ(f.edtCodCliente->text(), QStringLiteral("20"));
        EXPECT_EQ(f.EdtNome->text(), QStringLiteral("MERCADO BOM"));
        EXPECT_TRUE(f.EdtNome->isReadOnly());
        EXPECT_EQ(f.EdtCpfCnpj->text(), cenario::CNPJ_MERCADO);
        EXPECT_EQ(f.Label2->text(), QStringLiteral("Cliente"));
        EXPECT_EQ(f.cbbVendedor->currentText(), QStringLiteral("PEDRO CAIXA | 51"));
        QTest::keyClick(f.EdtNome, Qt::Key_F2);
    });
    // Seller 1 stands for the operator (51).
    EXPECT_TRUE(tela->subirTelaDestinatario(20, 1, Currency::deBruto(25000)));
    ASSERT_FALSE(roteiro.mostradas().empty());
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Esse pedido possui taxa de entrega."));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Aviso"));
    ASSERT_TRUE(tela->dest);
    EXPECT_EQ(tela->dest->_CODIGO, QStringLiteral("20"));
    EXPECT_EQ(tela->dest->_codigoVendedor, QStringLiteral("51"));
}

TEST_P(NotaCidadaEmBanco, ClienteDesconhecidoAbandonaACarga) {
    tela->edtPrevendaC->setText(QStringLiteral("44"));
    EXPECT_FALSE(tela->subirTelaDestinatario(30, 0, Currency()));   // a supplier is no customer
    EXPECT_FALSE(FrmNotaCidada);
    EXPECT_TRUE(tela->edtPrevendaC->text().isEmpty());
    EXPECT_FALSE(tela->dest);
}

TEST_P(NotaCidadaEmBanco, ClienteDeOutroEstadoNaEntregaEmDomicilio) {
    tela->indPres = 4;
    EXPECT_FALSE(tela->subirTelaDestinatario(20, 0, Currency()));
    EXPECT_EQ(textos(), QStringList{QStringLiteral("A legislação não permite emitir um NFC-e para um destinatário "
                                                   "de outro estado. Favor emitir uma NF-e.")});
    EXPECT_FALSE(FrmNotaCidada);
}

// Home delivery (presence 4): the customer identified by the CNPJ typed in
// the form is MERCADO BOM, of Sergipe, the issuer being in Alagoas. The
// state is the identified customer's, as it is when he comes from the
// search: F2 is refused with the law's message and no recipient is made;
// the CPF of José (Alagoas) typed over it is accepted.
TEST_P(NotaCidadaEmBanco, EstadoDoClienteAchadoPeloDocumentoNaEntregaEmDomicilio) {
    tela->indPres = 4;
    const QString outroEstado = QStringLiteral(
        "A legislação não permite emitir um NFC-e para um destinatário de outro estado. Favor emitir uma NF-e.");
    aoMostrar([&](TFrmNotaCidada& f) {
        f.cbbVendedor->setCurrentIndex(0);
        digitar(f.EdtCpfCnpj, cenario::CNPJ_MERCADO);
        QTest::keyClick(f.EdtCpfCnpj, Qt::Key_Return);
        ASSERT_EQ(f.edtCodCliente->text(), QStringLiteral("20"));
        QTest::keyClick(f.EdtCpfCnpj, Qt::Key_F2);
        EXPECT_TRUE(f.isVisible());
        EXPECT_FALSE(tela->dest);
        EXPECT_EQ(textos(), QStringList{outroEstado});
        f.EdtCpfCnpj->clear();
        digitar(f.EdtCpfCnpj, cenario::CPF_JOSE);
        QTest::keyClick(f.EdtCpfCnpj, Qt::Key_Return);
        QTest::keyClick(f.EdtCpfCnpj, Qt::Key_F2);
    });
    tela->subirTelaDestinatario(-1, 0, Currency());
    ASSERT_TRUE(tela->dest);
    EXPECT_EQ(tela->dest->_CODIGO, QStringLiteral("10"));
    EXPECT_EQ(textos(), QStringList{outroEstado});
}

TEST_P(NotaCidadaEmBanco, SegundaConfirmacaoSoTrocaOVendedor) {
    aoMostrar([](TFrmNotaCidada& f) {
        f.cbbVendedor->setCurrentIndex(f.cbbVendedor->findText(QStringLiteral("MARIA VENDEDORA | 50")));
        QTest::keyClick(f.EdtNome, Qt::Key_F2);
    });
    tela->subirTelaDestinatario(-1, 0, Currency());
    ASSERT_TRUE(tela->dest);
    const TDestinatario2G* primeiro = tela->dest.get();

    FrmNotaCidada->fechaForm = false;
    FrmNotaCidada->show();
    ativar(FrmNotaCidada);
    FrmNotaCidada->cbbVendedor->setCurrentIndex(FrmNotaCidada->cbbVendedor->findText(QStringLiteral("PEDRO CAIXA | 51")));
    digitar(FrmNotaCidada->EdtCpfCnpj, cenario::CPF_ANA);
    QTest::keyClick(FrmNotaCidada->EdtCpfCnpj, Qt::Key_F2);
    EXPECT_EQ(tela->dest.get(), primeiro);
    EXPECT_EQ(tela->dest->_CODIGO, QStringLiteral("3"));
    EXPECT_TRUE(tela->dest->_CPF.isEmpty());
    EXPECT_EQ(tela->dest->_codigoVendedor, QStringLiteral("51"));
}

TEST_P(NotaCidadaEmBanco, JaExisteDestinatarioSoComSubtotalZero) {
    EXPECT_FALSE(tela->jaExistenciaDestinatarioSelecionado());
    tela->dest = std::make_unique<TDestinatario2G>();
    tela->edtSubTotalC->setText(QStringLiteral("R$ 0,00"));
    EXPECT_TRUE(tela->jaExistenciaDestinatarioSelecionado());
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Já existe um cliente selecionado para NFC-e !\r\n"
                                                   "Clique no botão cancelar para selecionar outro.")});
    // With items on the screen a second identification is not refused.
    tela->edtSubTotalC->setText(QStringLiteral("R$ 12,50"));
    EXPECT_FALSE(tela->jaExistenciaDestinatarioSelecionado());
    tela->edtSubTotalC->setText(QStringLiteral("1,00"));
    EXPECT_FALSE(tela->jaExistenciaDestinatarioSelecionado());
    // Already chosen: the identification is not opened.
    tela->edtSubTotalC->setText(QStringLiteral("0,00"));
    EXPECT_FALSE(tela->subirTelaDestinatario(-1, 0, Currency()));
    EXPECT_FALSE(FrmNotaCidada);
}

TEST_P(NotaCidadaEmBanco, FormularioDaNFeAbreSaiSemDestinatarioEDescarta) {
    tela->pgcNFC->setTabVisible(1, true);
    tela->pgcNFC->setCurrentIndex(1);
    // The NF-e tab opens the recipient form; F4 ("[F4] Sair" of the nature
    // type chosen at activation) leaves it without a recipient, and the form
    // is discarded.
    int aberturas = 0;
    QTimer sair;
    sair.setInterval(10);
    QObject::connect(&sair, &QTimer::timeout, [&] {
        auto* f = qobject_cast<TFrmDestinatario*>(QApplication::activeModalWidget());
        if (!f || !f->isVisible()) return;
        ++aberturas;
        EXPECT_EQ(f->btnSairC->text(), QStringLiteral("[F4] Sair"));
        EXPECT_EQ(f->tipoLancamento(), 2);
        f->btnSairC->click();
    });
    sair.start();
    EXPECT_FALSE(tela->subirTelaDestinatario(-1, 0, Currency()));
    EXPECT_FALSE(tela->isNFC);
    EXPECT_FALSE(FrmDestinatario);
    EXPECT_FALSE(tela->selecionarDestinatario(0, QString(), QString(), 0, Currency()));
    EXPECT_FALSE(FrmDestinatario);
    sair.stop();
    EXPECT_EQ(aberturas, 2);
    // A person that is not in the register is told and loads nothing.
    EXPECT_FALSE(tela->getDadosPessoaNFE(999999, 0));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas().back().texto,
              QStringLiteral("O código da pessoa, referente a este lançamento, não foi encontrado no cadastro!"));
    liberarFrmDestinatario();
    EXPECT_FALSE(FrmNotaCidada);
    // Already chosen on the NF-e tab: whenever one exists, silently.
    EXPECT_FALSE(tela->jaExistenciaDestinatarioSelecionado());
    tela->dest = std::make_unique<TDestinatario2G>();
    tela->edtSubTotalC->setText(QStringLiteral("R$ 12,50"));
    EXPECT_TRUE(tela->jaExistenciaDestinatarioSelecionado());
    EXPECT_EQ(roteiro.mostradas().size(), 1u);
}

TEST_P(NotaCidadaEmBanco, MemoContaMaiusculasEBloqueiaNoLimite) {
    TFrmNotaCidada f(tela.get());
    f.show();
    ativar(&f);
    f.memo1->setFocus();
    QTest::keyClicks(f.memo1, QStringLiteral("ab1"));
    QTest::keyClick(f.memo1, Qt::Key_Return);
    EXPECT_EQ(f.memo1->toPlainText(), QStringLiteral("AB1"));
    EXPECT_EQ(f.lblCaracteresRestantes->text(), QStringLiteral("77"));
    f.memo1->setPlainText(QString(80, QLatin1Char('X')));
    EXPECT_EQ(f.lblCaracteresRestantes->text(), QStringLiteral("0"));
    QTest::keyClick(f.memo1, Qt::Key_Y);
    QTest::keyClick(f.memo1, Qt::Key_Backspace);
    EXPECT_EQ(f.memo1->toPlainText().size(), 80);
    // Delete still works.
    QTest::keyClick(f.memo1, Qt::Key_Home);
    QTest::keyClick(f.memo1, Qt::Key_Delete);
    EXPECT_EQ(f.lblCaracteresRestantes->text(), QStringLiteral("1"));
    // Lines of the memo are joined with nothing between them.
    f.memo1->setPlainText(QStringLiteral("LINHA 1\n\nLINHA 2"));
    EXPECT_EQ(f.montarObservacao(), QStringLiteral("LINHA 1LINHA 2"));
}

TEST_P(NotaCidadaEmBanco, ValidaCpfCnpjDaTela) {
    EXPECT_TRUE(TPrincipal::ValidaCpfCnpj(cenario::CPF_JOSE));
    EXPECT_FALSE(TPrincipal::ValidaCpfCnpj(QStringLiteral("123.456.789-09")));
}

// The identification with the server out of reach (the till's session
// ended by the server, no new one taken): the CPF's Enter, the confirmation
// and the person search tell the failure and the form stays as it was, open
// and usable, nothing thrown through Qt's event loop; with the server back
// the same Enter finds the customer.
TEST_P(NotaCidadaEmBanco, ServidorForaDoArDitoEAIdentificacaoSegue) {
    if (conexao().motor() != db::Motor::PostgreSQL) GTEST_SKIP() << "o proxy da suíte é do PostgreSQL";
    std::unique_ptr<ProxyPostgres> proxy = proxyNaFrente(banco().stringConexao());
    ASSERT_TRUE(proxy->indisponivel().isEmpty()) << proxy->indisponivel().toStdString();
    auto caixa = std::make_unique<TDModulo>();
    caixa->Conexao.definirStringConexao(conexaoPeloProxy(banco().stringConexao(), *proxy));
    caixa->Conexao.abrir();
    TDModulo* anterior = DModulo;
    DModulo = caixa.get();
    {
        TFrmNotaCidada f(tela.get());
        f.show();
        ativar(&f);
        proxy->recusarConexoes(true);
        db::Operacao sessao;
        ASSERT_TRUE(db::sessaoSemViagem(caixa->Conexao, sessao));
        executar(QStringLiteral("select pg_terminate_backend(%1)").arg(sessao.processo));
        const struct {
            const char* nome;
            std::function<void()> passo;
        } casos[] = {
            {"Enter no CPF",
             [&] {
                 f.EdtCpfCnpj->clear();
                 digitar(f.EdtCpfCnpj, QStringLiteral("12345678909"));
                 QTest::keyClick(f.EdtCpfCnpj, Qt::Key_Return);
             }},
            {"Confirmar", [&] { f.BtnConfirmar->click(); }},
        };
        for (const auto& caso : casos) {
            SCOPED_TRACE(caso.nome);
            roteiro.roteiro().mostradas.clear();
            EXPECT_NO_THROW(caso.passo());
            ASSERT_FALSE(textos().isEmpty());
            EXPECT_TRUE(textos().last().contains(QStringLiteral("conex"))) << textos().last().toStdString();
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(f.edtCodCliente->text(), QStringLiteral("3"));
        }
        {
            SCOPED_TRACE("pesquisa de pessoas");
            roteiro.roteiro().mostradas.clear();
            TfrmCdPessoa p(&f);
            EXPECT_NO_THROW(p.executaAdoDestinatario({QStringLiteral("C")}));
            EXPECT_NO_THROW(QTest::keyClicks(p.Edit1, QStringLiteral("j")));
            EXPECT_TRUE(p.linhas().empty());
            ASSERT_FALSE(textos().isEmpty());
            EXPECT_TRUE(textos().last().contains(QStringLiteral("conex"))) << textos().last().toStdString();
        }
        proxy->recusarConexoes(false);
        roteiro.roteiro().mostradas.clear();
        f.EdtCpfCnpj->clear();
        digitar(f.EdtCpfCnpj, QStringLiteral("12345678909"));
        QTest::keyClick(f.EdtCpfCnpj, Qt::Key_Return);
        EXPECT_EQ(f.edtCodCliente->text(), QStringLiteral("10"));
        EXPECT_EQ(f.EdtNome->text(), QStringLiteral("JOSÉ DA SILVA"));
        f.fechaForm = true;
    }
    DModulo = anterior;
}

INSTANCIAR_EM_CADA_BANCO(NotaCidadaEmBanco);

} // namespace arquivo_FrmNotaCidadaTest
