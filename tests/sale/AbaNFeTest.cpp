// The NF-e tab's item line on a real window: a code and Enter fill the line's
// fields, leaving the price (or, with the price closed, the quantity) adds
// the line through the CFOP gate, a refused CFOP keeps the line for
// correction, and a failure on the way puts the field back to "0,000". Also
// the record of a loaded pre-sale and its CFOP 5106/6106 question.

#include <gtest/gtest.h>

#include "core/Funcoes.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "platform/Excecao.h"
#include "platform/money/TextoDecimal.h"
#include "sale/store/EspelhoVenda.h"
#include "tests/sale/TelaAbaNFe.h"

#include <QClipboard>
#include <QFile>
#include <QTabWidget>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_AbaNFeTest {

namespace {

// The NF-e tab in front with its recipient (tests/sale/TelaAbaNFe.h).
class AbaNFe : public TelaAbaNFe {
protected:
    void ajustarTela(TPrincipal& t) override {
        TelaAbaNFe::ajustarTela(t);
        t.montarEventosAbaNFe();
        t.montarEventosAbaNFe();  // a second call adds nothing
    }

    // The sale tab in front (its launches have a mirror), same recipient.
    void abaVenda() {
        tela->dest.reset();
        tela->pgcNFC->setCurrentWidget(tela->tsNFC);
        tela->isNFC = true;
        destinatario(QStringLiteral("SP"));
    }
};

// --- the line ------------------------------------------------------------------------------------

struct CasoCfop {
    const char* produto;
    const char* uf;
    const char* cfop;
};

TEST_P(AbaNFe, CodigoPreencheOsCamposESairDoPrecoAdicionaALinhaComOCfop) {
    const CasoCfop casos[] = {
        {"2", "SP", "5102"},  // the product's own CFOP inside the state
        {"2", "RJ", "6102"},  // and to another state
        {"1", "SP", "5405"},  // ST charged earlier
    };
    int linha = 0;
    for (const CasoCfop& c : casos) {
        SCOPED_TRACE(c.produto + std::string(" ") + c.uf);
        ++linha;
        destinatario(QString::fromLatin1(c.uf));

        codigo(QString::fromLatin1(c.produto));
        EXPECT_EQ(tela->EdtUnd->text(), QStringLiteral("UN"));
        EXPECT_EQ(tela->EdtCFOP->text(), QString::fromLatin1(c.cfop));
        EXPECT_EQ(tela->EdtQtd->text(), QStringLiteral("1,00"));
        EXPECT_FALSE(tela->EdtPreco->text().isEmpty());
        // Preparing the line adds nothing yet.
        EXPECT_EQ(itens(), linha - 1);

        // Leaving the quantity with the price open adds nothing either.
        digitarESair(tela->EdtQtd, QStringLiteral("3"));
        EXPECT_EQ(tela->EdtQtd->text(), QStringLiteral("3,000"));
        EXPECT_EQ(itens(), linha - 1);

        digitarESair(tela->EdtPreco, QStringLiteral("2.5"));  // "." types ","
        ASSERT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        ASSERT_EQ(itens(), linha);
        const TItemNF* item = tela->listaDeItensNF->Items(linha - 1);
        EXPECT_EQ(item->_codigo, QString::fromLatin1(c.produto));
        EXPECT_EQ(item->_CFOP, QString::fromLatin1(c.cfop));
        EXPECT_DOUBLE_EQ(item->_quantidade, 3);
        EXPECT_EQ(item->_precoUnitario, Currency::deDouble(2.5));
        QTableWidget* g = tela->sgProdutosE;
        EXPECT_EQ(item->_numeroItem, linha);
        EXPECT_EQ(celula(g, linha, 1), QString::fromLatin1(c.produto));
        EXPECT_EQ(celula(g, linha, 4), QStringLiteral("3,000"));
        EXPECT_EQ(celula(g, linha, 6), QStringLiteral("7,50"));
        EXPECT_EQ(celula(g, linha, 8), QString::fromLatin1(c.cfop));
        EXPECT_EQ(tela->EdtSubTotal->text(), formatarFloat(7.5 * linha, QStringLiteral("0.00")));
        // The line's fields are ready for the next code.
        EXPECT_TRUE(tela->EdtCodigo->text().isEmpty());
        EXPECT_TRUE(tela->EdtCFOP->text().isEmpty());
        EXPECT_TRUE(tela->EdtUnd->text().isEmpty());
        EXPECT_EQ(tela->EdtPreco->text(), QStringLiteral("0,00"));
        EXPECT_EQ(tela->EdtQtd->text(), QStringLiteral("0,000"));
        EXPECT_TRUE(tela->EdtCodigo->hasFocus());
    }
}

TEST_P(AbaNFe, SegundaLinhaEntraNaLinhaSeguinteDaGrade) {
    codigo(QStringLiteral("2"));
    digitarESair(tela->EdtPreco, QStringLiteral("2,50"));
    codigo(QStringLiteral("3"));
    digitarESair(tela->EdtQtd, QStringLiteral("2"));
    digitarESair(tela->EdtPreco, QStringLiteral("24,90"));
    ASSERT_EQ(itens(), 2);
    QTableWidget* g = tela->sgProdutosE;
    EXPECT_EQ(g->rowCount(), 4);
    EXPECT_EQ(celula(g, 1, 0), QStringLiteral("001"));
    EXPECT_EQ(celula(g, 2, 0), QStringLiteral("002"));
    EXPECT_EQ(celula(g, 2, 1), QStringLiteral("3"));
    EXPECT_EQ(celula(g, 2, 6), QStringLiteral("49,80"));
    EXPECT_EQ(tela->EdtSubTotal->text(), QStringLiteral("52,30"));
}

// The usage date of the material typed digit after digit on the line of a
// hospital's NF-e, over a date of November of a common year: the line takes
// the day typed (the 31st
// of December, the 29th of February of a leap year); a day that does not
// exist is refused with the field's message and the line is not added.
TEST_P(AbaNFe, UsoDoMaterialDigitadoNoFimDoMesEDoAno) {
    const struct {
        const char* digitado;
        QDate data;   // invalid: refused
    } casos[] = {
        {"31122024", QDate(2024, 12, 31)},
        {"29022024", QDate(2024, 2, 29)},
        {"31022025", QDate()},
    };
    tela->tipoAtividade = QStringLiteral("H");   // a hospital: the line carries the date
    QWidget* campo = tela->findChild<QWidget*>(QStringLiteral("dtUsoMaterial"));
    ASSERT_NE(campo, nullptr);
    ASSERT_TRUE(campo->isVisible());
    int linhas = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        roteiro.roteiro().mostradas.clear();
        codigo(QStringLiteral("2"));
        campo->setProperty("date", QDate(2025, 11, 10));
        tela->EdtQtd->setFocus();
        campo->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(campo, QString::fromLatin1(c.digitado));
        digitarESair(tela->EdtPreco, QStringLiteral("2,50"));
        if (!c.data.isValid()) {
            EXPECT_EQ(textosMostrados(), QStringList{QStringLiteral(
                                             "A data de uso do material '31/02/2025' não é uma data válida.")});
            EXPECT_EQ(itens(), linhas);
            EXPECT_EQ(QApplication::focusWidget(), campo);
            continue;
        }
        ASSERT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        ASSERT_EQ(itens(), ++linhas);
        EXPECT_EQ(tela->listaDeItensNF->Items(linhas - 1)->_dataUsoMaterial, QDateTime(c.data, QTime(0, 0)));
    }
}

struct CasoCfopRecusado {
    const char* cfop;
    const char* mensagem;
};

TEST_P(AbaNFe, CfopRecusadoGuardaALinhaParaCorrecao) {
    const CasoCfopRecusado casos[] = {
        {"", "Selecione um CFOP válido para este item!"},
        {"6102", "Não é permitido usar este CFOP em operações estaduais."},
        {"1202", "Não é permitido usar CFOP de entrada em itens de nota de saída."},
        {"5999", "CFOP inválido ou não cadastrado."},
        {"510", "O CFOP deve possuir quatro (4) caracteres."},
    };
    for (const CasoCfopRecusado& c : casos) {
        SCOPED_TRACE(c.cfop);
        roteiro.roteiro().mostradas.clear();
        codigo(QStringLiteral("2"));
        tela->EdtCFOP->setText(QString::fromUtf8(c.cfop));
        digitarESair(tela->EdtPreco, QStringLiteral("2,50"));

        ASSERT_EQ(roteiro.mostradas().size(), 1u) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        const ui::Mensagem& m = roteiro.mostradas().front();
        EXPECT_EQ(m.texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(m.titulo, QStringLiteral("Atenção"));
        EXPECT_EQ(m.icone, ui::Icone::Aviso);
        EXPECT_EQ(itens(), 0);
        EXPECT_EQ(tela->sgProdutosE->rowCount(), 2);
        // The line stays as typed, with the CFOP in front for correction.
        EXPECT_EQ(tela->EdtCodigo->text(), QStringLiteral("2"));
        EXPECT_EQ(tela->EdtCFOP->text(), QString::fromUtf8(c.cfop));
        EXPECT_EQ(tela->EdtPreco->text(), QStringLiteral("2,5"));
        EXPECT_TRUE(tela->EdtCFOP->hasFocus());
        EXPECT_TRUE(processaMsgAtivo());
    }

    // Corrected, the same line goes.
    roteiro.roteiro().mostradas.clear();
    tela->EdtCFOP->setText(QStringLiteral("5102"));
    digitarESair(tela->EdtPreco, QStringLiteral("2,50"));
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    ASSERT_EQ(itens(), 1);
    EXPECT_EQ(tela->listaDeItensNF->Items(0)->_CFOP, QStringLiteral("5102"));
}

TEST_P(AbaNFe, NotaDeEntradaAceitaSomenteCfopDeEntrada) {
    tela->contextoItem().opcoes.natureza = 9;
    codigo(QStringLiteral("2"));
    tela->EdtCFOP->setText(QStringLiteral("5102"));
    digitarESair(tela->EdtPreco, QStringLiteral("2,50"));
    ASSERT_EQ(textosMostrados(),
              QStringList{QStringLiteral("Não é permitido usar CFOP de saída em itens de nota de entrada.")});
    EXPECT_EQ(itens(), 0);
}

TEST_P(AbaNFe, QuantidadeOuPrecoZeroNaoAdiciona) {
    codigo(QStringLiteral("2"));
    digitarESair(tela->EdtPreco, QStringLiteral("0"));
    EXPECT_EQ(textosMostrados(), QStringList{QStringLiteral("A quantidade e ou preço digitado não é (são) válido (s)!")});
    EXPECT_EQ(itens(), 0);
}

// With no recipient form (as on a return to suppliers) leaving the price
// keeps the number typed, every digit of it, and the line is priced at its
// four places with the tie at the fifth away from zero: 0,00995 is 0,0100,
// one cent, so the line goes in. Read through the double the one-cent check
// refused it (1 x 0,00995), and the exit wrote a long price in the double's
// fifteen digits ("1,23456789012346E13"). Each text typed here changes on
// the exit, the first change of the field being the exit's.
TEST_P(AbaNFe, PrecoDigitadoSemODoubleNaSaidaENoCentavo) {
    const struct {
        const char* digitado;
        const char* naSaida;
        const char* preco;   // the line's unit price
    } casos[] = {
        {"0,009950", "0,00995", "0.01"},
        {"012345678901234,56780", "12345678901234,5678", "12345678901234.5678"},
        {"1234,567850", "1234,56785", "1234.5679"},
    };
    int linha = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        codigo(QStringLiteral("1"));   // not a weighed code ("2…"), which the one-cent check leaves alone
        digitarESair(tela->EdtQtd, QStringLiteral("1"));
        digitar(tela->EdtPreco, QString::fromUtf8(c.digitado));
        bool saiu = false;
        QObject::connect(tela->EdtPreco, &QLineEdit::textChanged, tela.get(), [&](const QString& t) {
            if (!saiu) {
                EXPECT_EQ(t, QString::fromUtf8(c.naSaida));
            }
            saiu = true;
        });
        QTest::keyClick(tela->EdtPreco, Qt::Key_Return);
        QApplication::processEvents();
        tela->EdtPreco->disconnect(tela.get());
        ASSERT_TRUE(saiu);
        ASSERT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        ASSERT_EQ(itens(), ++linha);
        EXPECT_EQ(tela->listaDeItensNF->Items(linha - 1)->_precoUnitario,
                  *Currency::deTexto(QString::fromUtf8(c.preco)));
    }
}

// A quantity typed at the edge of the shift's places rounds on its written
// digits when the field is left, halves away from zero, and the line is sold
// at it: 1,2345 at three places is 1,235 (the double gave 1,234), 2,675 at
// two is 2,68.
TEST_P(AbaNFe, QuantidadeDigitadaNoEmpateDaUltimaCasa) {
    const struct {
        int casas;
        const char* digitado;
        const char* naSaida;
        double quantidade;
        const char* valor;   // the line at 2,00
    } casos[] = {{3, "1,2345", "1,235", 1.235, "2.47"}, {2, "2,675", "2,68", 2.68, "5.36"}};
    int linha = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        tela->vCasasQtd = c.casas;
        codigo(QStringLiteral("13"));   // cheese sold by the kilo
        digitarESair(tela->EdtQtd, QString::fromLatin1(c.digitado));
        EXPECT_EQ(tela->EdtQtd->text(), QString::fromLatin1(c.naSaida));
        digitarESair(tela->EdtPreco, QStringLiteral("2"));
        ASSERT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        ASSERT_EQ(itens(), ++linha);
        const TItemNF* item = tela->listaDeItensNF->Items(linha - 1);
        EXPECT_DOUBLE_EQ(item->_quantidade, c.quantidade);
        EXPECT_EQ(decimal::valorDaLinha(item->_quantidade, item->_precoUnitario), *Currency::deTexto(QString::fromLatin1(c.valor)));
    }
}

TEST_P(AbaNFe, ComOPrecoFechadoSairDaQuantidadeAdicionaALinha) {
    tela->EdtPreco->setEnabled(false);
    codigo(QStringLiteral("2"));
    const QString preco = tela->EdtPreco->text();
    digitarESair(tela->EdtQtd, QStringLiteral("4"));
    ASSERT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    ASSERT_EQ(itens(), 1);
    const TItemNF* item = tela->listaDeItensNF->Items(0);
    EXPECT_DOUBLE_EQ(item->_quantidade, 4);
    EXPECT_EQ(item->_precoUnitario.formatar(2), preco);
    EXPECT_EQ(item->_CFOP, QStringLiteral("5102"));
    EXPECT_EQ(celula(tela->sgProdutosE, 1, 4), QStringLiteral("4,000"));
    EXPECT_TRUE(tela->EdtCodigo->text().isEmpty());
    EXPECT_TRUE(tela->EdtCodigo->hasFocus());
}

TEST_P(AbaNFe, FalhaNoCaminhoVoltaOCampoAZeroEOFocoAoCodigo) {
    // Nothing looked up yet: leaving the price adds nothing, says nothing.
    digitarESair(tela->EdtPreco, QStringLiteral("5"));
    EXPECT_EQ(tela->EdtPreco->text(), QStringLiteral("0,000"));
    EXPECT_TRUE(tela->EdtCodigo->hasFocus());
    EXPECT_TRUE(textosMostrados().isEmpty());
    EXPECT_EQ(itens(), 0);

    // The same from the quantity when the price is closed.
    tela->EdtPreco->setEnabled(false);
    digitarESair(tela->EdtQtd, QStringLiteral("2"));
    EXPECT_EQ(tela->EdtQtd->text(), QStringLiteral("0,000"));
    EXPECT_TRUE(tela->EdtCodigo->hasFocus());
    EXPECT_EQ(itens(), 0);
    tela->EdtPreco->setEnabled(true);

    // A database failure while the CFOP is checked.
    codigo(QStringLiteral("2"));
    ASSERT_EQ(tela->EdtCFOP->text(), QStringLiteral("5102"));
    executar(QStringLiteral("DROP TABLE CFOP"));
    digitarESair(tela->EdtPreco, QStringLiteral("2,50"));
    EXPECT_EQ(tela->EdtPreco->text(), QStringLiteral("0,000"));
    EXPECT_TRUE(tela->EdtCodigo->hasFocus());
    EXPECT_EQ(itens(), 0);
    EXPECT_EQ(tela->sgProdutosE->rowCount(), 2);
}

TEST_P(AbaNFe, OrdemDeServicoRecusaALinha) {
    codigo(QStringLiteral("2"));
    tela->lancamentoDeOS = true;
    digitarESair(tela->EdtPreco, QStringLiteral("2,50"));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_TRUE(roteiro.mostradas().front().texto.startsWith(
        QStringLiteral("Não é permitido adicionar ou excluir um item de uma Ordem de Serviço")));
    EXPECT_EQ(itens(), 0);
}

TEST_P(AbaNFe, TeclasDosCamposDaLinha) {
    codigo(QStringLiteral("2"));
    // Letters are not typed into the quantity; "." becomes ",".
    focar(tela->EdtQtd);
    tela->EdtQtd->clear();
    const int bips = roteiro.roteiro().bips;
    QTest::keyClicks(tela->EdtQtd, QStringLiteral("1a.5"));
    EXPECT_EQ(tela->EdtQtd->text(), QStringLiteral("1,5"));
    EXPECT_EQ(roteiro.roteiro().bips, bips + 1);
    // Esc goes back to the code with its text selected.
    QTest::keyClick(tela->EdtQtd, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(tela->EdtCodigo->hasFocus());
    EXPECT_EQ(tela->EdtCodigo->selectedText(), QStringLiteral("2"));
    // Leaving the quantity formatted it (the price is open: no line).
    EXPECT_EQ(tela->EdtQtd->text(), QStringLiteral("1,500"));
    EXPECT_EQ(itens(), 0);
}

// --- a loaded pre-sale ---------------------------------------------------------------------------

namespace {

// An amount handed to the pre-sale registration whatever number type its
// parameter takes.
struct ValorDaPrevenda {
    Currency valor;
    operator Currency() const { return valor; }
    operator double() const { return valor.paraDouble(); }
};

} // namespace

// The pre-sale value kept is the loaded value less the delivery fee, to the
// ten-thousandth, for ties on both signs and for values of more digits than
// a binary number holds.
TEST_P(AbaNFe, ValorDaPrevendaRegistradaExato) {
    abaVenda();
    tela->lancamentoDeOS = false;
    struct Caso {
        const char* valor;
        const char* taxa;
        const char* guardado;
    } casos[] = {
        {"1.005", "0", "1,0050"},
        {"2.675", "0.0005", "2,6745"},
        {"-0.145", "0", "-0,1450"},
        {"-1.0055", "0.0005", "-1,0060"},
        {"29.9", "0.01", "29,8900"},
        {"123456789012.3457", "0.0001", "123456789012,3456"},
        {"9876543210987.6543", "0.0002", "9876543210987,6541"},
        {"-9876543210987.6545", "0", "-9876543210987,6545"},
    };
    int numero = 40;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        const Currency valor = *Currency::deTexto(QString::fromLatin1(c.valor));
        const Currency taxa = *Currency::deTexto(QString::fromLatin1(c.taxa));
        ASSERT_TRUE(tela->registrarPrevendaCarregada(QString::number(++numero), 3, QString(), taxa, QStringLiteral("P"),
                                                     QString(), 1, ValorDaPrevenda{valor}, 4));
        const TPrevenda* p = tela->listaDePrevendas->Items(tela->listaDePrevendas->Count() - 1);
        EXPECT_EQ(p->_valor.formatar(4), QString::fromLatin1(c.guardado));
    }
}

TEST_P(AbaNFe, PrevendaRegistradaUmaSoVez) {
    abaVenda();
    tela->lancamentoDeOS = false;
    ASSERT_TRUE(tela->registrarPrevendaCarregada(QStringLiteral("12"), 3, QStringLiteral("7"), Currency::deBruto(50000),
                                                 QStringLiteral("PEDIDO"), QStringLiteral("entregar cedo"), 2, Currency::deBruto(1000000),
                                                 4));
    ASSERT_TRUE(tela->listaDePrevendas);
    ASSERT_EQ(tela->listaDePrevendas->Count(), 1);
    const TPrevenda* p = tela->listaDePrevendas->Items(0);
    EXPECT_EQ(p->_numero, QStringLiteral("000012"));
    EXPECT_EQ(p->_codigoCliente, 3);
    EXPECT_EQ(p->_codigoVendedor, 4);
    EXPECT_EQ(p->_valor, Currency::deBruto(950000));  // 100 less the delivery fee of 5
    EXPECT_EQ(p->_txEntrega, Currency::deBruto(50000));
    EXPECT_EQ(p->_formaDePagamento, 2);
    EXPECT_EQ(p->_observacao, QStringLiteral("entregar cedo"));
    EXPECT_EQ(p->_tipo_prevenda.texto(), QStringLiteral("P"));
    EXPECT_EQ(p->_cdMesa, QStringLiteral("7"));
    EXPECT_FALSE(p->_isOrcamento);
    // The recipient mirror names the pre-sale.
    QFile espelho(TPrincipal::caminhoEspelhoDestinatario());
    ASSERT_TRUE(espelho.open(QIODevice::ReadOnly));
    const QByteArray conteudo = espelho.readAll();
    espelho.close();
    EXPECT_TRUE(conteudo.contains(linhaEspelhoPrevenda(*p).toLatin1())) << conteudo.toStdString();

    // The same pre-sale again, by either spelling: nothing changes.
    tela->alterarCfopQuandise = true;
    tela->lancamentoDeOS = true;
    for (const QString& numero : {QStringLiteral("000012"), QStringLiteral("12")}) {
        EXPECT_FALSE(tela->registrarPrevendaCarregada(numero, 9, QString(), Currency(), QStringLiteral("O"), QString(),
                                                      1, Currency::deBruto(10000), 1));
    }
    EXPECT_EQ(tela->listaDePrevendas->Count(), 1);
    EXPECT_EQ(tela->listaDePrevendas->Items(0)->_codigoCliente, 3);
    EXPECT_TRUE(tela->alterarCfopQuandise);
    ASSERT_TRUE(espelho.open(QIODevice::ReadOnly));
    EXPECT_EQ(espelho.readAll(), conteudo);
    EXPECT_TRUE(roteiro.mostradas().empty());

    // A second, different pre-sale of a work order.
    EXPECT_TRUE(tela->registrarPrevendaCarregada(QStringLiteral("13"), 3, QString(), Currency(), QStringLiteral("O"),
                                                 QString(), 1, Currency::deBruto(100000), 4));
    ASSERT_EQ(tela->listaDePrevendas->Count(), 2);
    EXPECT_TRUE(tela->listaDePrevendas->Items(1)->_isOrcamento);
    // No question on this installation: the flag is cleared.
    EXPECT_FALSE(tela->alterarCfopQuandise);
}

TEST_P(AbaNFe, NumeroDePrevendaQueNaoEInteiroNaoMudaNada) {
    abaVenda();
    EXPECT_THROW(tela->registrarPrevendaCarregada(QStringLiteral("12A"), 3, QString(), Currency(), QStringLiteral("P"),
                                                  QString(), 1, Currency::deBruto(100000), 4),
                 Excecao);
    EXPECT_EQ(tela->listaDePrevendas ? tela->listaDePrevendas->Count() : 0, 0);
    EXPECT_FALSE(QFile::exists(TPrincipal::caminhoEspelhoDestinatario()));
}

TEST_P(AbaNFe, EmissorQueGuardaONumeroComoDigitado) {
    // As the login computes it from Instalacao.ini.
    ConfiguracaoPerfil configuracao;
    configuracao.emissoresNumeroPrevendaComoDigitado = {QStringLiteral("11.111.111/0001-11"),
                                                        QStringLiteral("12.345.678/0001-95")};
    tela->CNPJ_Emitente = QStringLiteral("12345678000195");
    tela->perfil = calcularPerfilInstalacao(tela->vEmpresa, tela->CNPJ_Emitente, configuracao);
    ASSERT_TRUE(tela->registrarPrevendaCarregada(QStringLiteral("12"), 3, QString(), Currency(), QStringLiteral("P"),
                                                 QString(), 1, Currency::deBruto(100000), 4));
    EXPECT_EQ(tela->listaDePrevendas->Items(0)->_numero, QStringLiteral("12"));
    // "0012" is the same pre-sale.
    EXPECT_FALSE(tela->registrarPrevendaCarregada(QStringLiteral("0012"), 3, QString(), Currency(),
                                                  QStringLiteral("P"), QString(), 1, Currency::deBruto(100000), 4));
}

struct CasoPergunta {
    const char* perfil;
    const char* uf;
    ui::Resposta resposta;
    const char* pergunta;  // null: not asked
    bool alterar;
};

TEST_P(AbaNFe, PerguntaDoCfop5106NosDoisPerfis) {
    const CasoPergunta casos[] = {
        {"QUANDISE", "SP", ui::Resposta::Sim, "Deseja alterar o CFOP dos itens com CST de ICMS = 00 para 5106?", true},
        {"FRUNGLEVOS", "RJ", ui::Resposta::Sim, "Deseja alterar o CFOP dos itens com CST de ICMS = 00 para 6106?",
         true},
        {"quandise ", "SP", ui::Resposta::Nao, "Deseja alterar o CFOP dos itens com CST de ICMS = 00 para 5106?",
         false},
        {"DEMO", "SP", ui::Resposta::Sim, nullptr, false},
    };
    int numero = 20;
    for (const CasoPergunta& c : casos) {
        SCOPED_TRACE(c.perfil);
        tela->vEmpresa = QString::fromLatin1(c.perfil);
        tela->perfil = calcularPerfilInstalacao(tela->vEmpresa, tela->CNPJ_Emitente, ConfiguracaoPerfil{});
        destinatario(QString::fromLatin1(c.uf));
        tela->alterarCfopQuandise = true;
        roteiro.roteiro().mostradas.clear();
        responder = [&c](const ui::Mensagem&) { return c.resposta; };
        ASSERT_TRUE(tela->registrarPrevendaCarregada(QString::number(++numero), 3, QString(), Currency(),
                                                     QStringLiteral("P"), QString(), 1, Currency::deBruto(100000), 4));
        if (c.pergunta) {
            ASSERT_EQ(roteiro.mostradas().size(), 1u);
            EXPECT_EQ(roteiro.mostradas().front().texto, QString::fromUtf8(c.pergunta));
            EXPECT_EQ(roteiro.mostradas().front().botoes, ui::Botoes::SimNao);
        } else {
            EXPECT_TRUE(roteiro.mostradas().empty());
        }
        EXPECT_EQ(tela->alterarCfopQuandise, c.alterar);
    }
}

TEST_P(AbaNFe, SimNaPerguntaDaAoItemSemCfopProprioO5106) {
    // A resale product with CST 000 and no CFOP of its own.
    executar(QStringLiteral("update Produto set dsCFOPD = NULL, dsCFOPF = NULL where cdProduto = 2"));
    tela->vEmpresa = QStringLiteral("QUANDISE");
    tela->perfil.perguntarCfop5106 = true;
    responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
    ASSERT_TRUE(tela->registrarPrevendaCarregada(QStringLiteral("30"), 3, QString(), Currency(), QStringLiteral("P"),
                                                 QString(), 1, Currency::deBruto(100000), 4));
    codigo(QStringLiteral("2"));
    EXPECT_EQ(tela->EdtCFOP->text(), QStringLiteral("5106"));
    digitarESair(tela->EdtPreco, QStringLiteral("2,50"));
    ASSERT_EQ(itens(), 1);
    EXPECT_EQ(tela->listaDeItensNF->Items(0)->_CFOP, QStringLiteral("5106"));

    // The answer of the last pre-sale counts.
    responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
    ASSERT_TRUE(tela->registrarPrevendaCarregada(QStringLiteral("31"), 3, QString(), Currency(), QStringLiteral("P"),
                                                 QString(), 1, Currency::deBruto(100000), 4));
    codigo(QStringLiteral("2"));
    EXPECT_EQ(tela->EdtCFOP->text(), QStringLiteral("5102"));
}

} // namespace

INSTANCIAR_EM_CADA_BANCO(AbaNFe);

// The line's quantity and price filled by a paste (Shift+Insert or the
// field's menu; the key filter lets digits and the comma only through): a text that is no number at zero or above is
// told with what was pasted when the field is left, it stays in the field,
// which gets the focus back, and no line is offered; the correction typed
// afterwards goes on as typed.
TEST_P(AbaNFe, QuantidadeOuPrecoColadoQueNaoENumeroEAvisado) {
    const struct {
        const char* nome;
        bool preco;   // else the quantity
        const char* colado;
        const char* mensagem;
    } casos[] = {
        {"quantidade negativa", false, "-2", "«-2» não é uma quantidade: o número não pode ser negativo."},
        {"quantidade com letra", false, "1a5", "«1a5» não é uma quantidade: digite só algarismos, com uma vírgula "
                                               "antes das casas decimais (por exemplo 2,5)."},
        {"preço negativo", true, "-2", "«-2» não é um preço: o número não pode ser negativo."},
        {"preço com letra", true, "1a5", "«1a5» não é um preço: digite só algarismos, com uma vírgula antes das "
                                         "casas decimais (por exemplo 2,5)."},
        {"preço com duas vírgulas", true, "1,2,3", "«1,2,3» não é um preço: digite só algarismos, com uma vírgula "
                                                   "antes das casas decimais (por exemplo 2,5)."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        codigo(QStringLiteral("1"));
        if (c.preco) digitarESair(tela->EdtQtd, QStringLiteral("1"));
        QLineEdit* campo = c.preco ? tela->EdtPreco : tela->EdtQtd;
        focar(campo);
        campo->selectAll();
        QApplication::clipboard()->setText(QString::fromUtf8(c.colado));
        // Shift+Insert (the key filter takes Ctrl+V for a typed character).
        QTest::keyClick(campo, Qt::Key_Insert, Qt::ShiftModifier);
        ASSERT_EQ(campo->text(), QString::fromUtf8(c.colado));
        const std::size_t antes = roteiro.mostradas().size();
        const int linhas = itens();
        QTest::keyClick(campo, Qt::Key_Return);
        // The Tab the Enter queued, then what its exit queued.
        QApplication::processEvents();
        QApplication::processEvents();
        QStringList novas;
        for (std::size_t i = antes; i < roteiro.mostradas().size(); ++i) novas << roteiro.mostradas()[i].texto;
        EXPECT_EQ(novas, QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_EQ(itens(), linhas);
        EXPECT_EQ(campo->text(), QString::fromUtf8(c.colado)) << "o que foi colado fica para ser corrigido";
        EXPECT_EQ(QApplication::focusWidget(), campo);
        // The correction typed goes on: the price adds the line at it.
        const qsizetype antesDaCorrecao = roteiro.mostradas().size();
        if (c.preco) {
            digitarESair(campo, QStringLiteral("2,5"));
            ASSERT_EQ(itens(), linhas + 1);
            EXPECT_EQ(itemNF(linhas)._precoUnitario, *Currency::deTexto(QStringLiteral("2.5")));
        } else {
            digitarESair(campo, QStringLiteral("3"));
            EXPECT_TRUE(campo->text().startsWith(QStringLiteral("3,"))) << campo->text().toStdString();
            EXPECT_EQ(itens(), linhas);
        }
        EXPECT_EQ(roteiro.mostradas().size(), antesDaCorrecao);
    }
}

} // namespace arquivo_AbaNFeTest
