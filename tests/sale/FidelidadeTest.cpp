// The loyalty step on the real sale screen: the prize choice form driven by
// keys, the customer identified by CPF whose points reach the demo's prizes,
// a product prize becoming a line, a "%" prize on the NF-e tab, the sale
// stored with the use of points, and the receipt's loyalty line.

#include <gtest/gtest.h>

#include "core/Funcoes.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "core/NEGCliente.h"
#include "payment/ClassesPagamento.h"
#include "platform/db/Query.h"
#include "sale/dialogs/FrmConsultaPremios.h"
#include "sale/screen/PosGravacaoVenda.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QTableWidget>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FidelidadeTest {

namespace {

// PAULA FIEL (person 8) of the demo data, a loyalty member.
const QString CPF_PAULA = QStringLiteral("71460238001");
const QString PREMIO_NAO_LANCADO =
    QStringLiteral("O prêmio não pôde ser lançado na venda e ficará para outra oportunidade.");

// The receipt's loyalty line as the sale screen gives it when the receipt
// prints (after the commit, before the screen is cleared).
class ReciboDeTeste : public IImpressaoPedidoVenda {
public:
    void imprimirPedido(TPrincipal& principal) override { linhas << principal.mensagemProgFidelizacao(); }
    QStringList linhas;
};

class Fidelidade : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        anteriorImpressao = definirImpressaoPedidoVenda(&recibo);
        abrir(pasta.path(), [](TPrincipal& t) {
            t.vTurno = QStringLiteral("1");
            t.numeroDoCaixaECF = QStringLiteral("01");
            t.isNFC = true;
        });
    }
    void TearDown() override {
        fechar();
        pagamentoComposto.reset();
        definirImpressaoPedidoVenda(anteriorImpressao);
        TesteEmModulo::TearDown();
    }

    // Purchases of PAULA yesterday (by the machine's clock): one point per
    // ten reais.
    void pontos(int quantos) {
        executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtDataHora, dtEmissao) "
                                "values ('H1', 8, 'E', 1, :q, :q)"),
                 {{"q", QDateTime::currentDateTime().addDays(-1)}});
        executar(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, vlValor, dsExtenso, dsCaixa) "
                                "values ('H1', 8, 'E', :v, 'DINHEIRO', 'VENDA DE PRODUTOS')"),
                 {{"v", quantos * 10.0}});
    }

    // The form: the row of prize `idPremio` chosen with the arrow keys and
    // Enter (0: Esc).
    [[nodiscard]] Vigia escolher(int idPremio) {
        return Vigia::quandoAbrir<TFormConsultaPremios>([this, idPremio](TFormConsultaPremios& f) {
            linhasDoForm = f.SgDados->rowCount();
            f.SgDados->setFocus();
            if (idPremio == 0) {
                QTest::keyClick(f.SgDados, Qt::Key_Escape);
                return;
            }
            for (int i = 0; i < f.SgDados->rowCount(); ++i) {
                if (f.SgDados->item(f.SgDados->currentRow(), 5)->text() == QString::number(idPremio)) break;
                QTest::keyClick(f.SgDados, Qt::Key_Down);
            }
            QTest::keyClick(f.SgDados, Qt::Key_Return);
        });
    }

    QStringList linhas() const {
        QStringList r;
        if (tela->listaDeItensNF)
            for (const TItemNF* i : *tela->listaDeItensNF)
                r << i->_codigo + QLatin1Char('|') + formatarFloat(i->_precoTotal.paraDouble(), QStringLiteral("0.00")) +
                         (i->_itemFidelidade ? QStringLiteral("|premio") : QString());
        return r;
    }
    int consultar(const QString& sql) {
        db::Query q(modulo().conexao());
        q.setSQL(sql);
        q.open();
        return q.campo(0).asInteger();
    }
    QStringList mensagens() const {
        QStringList r;
        for (const ui::Mensagem& m : roteiro.mostradas()) r << m.texto;
        return r;
    }

    QTemporaryDir pasta;
    ReciboDeTeste recibo;
    IImpressaoPedidoVenda* anteriorImpressao = nullptr;
    int linhasDoForm = -1;
};

} // namespace

// --- the choice form -------------------------------------------------------------------------

TEST_P(Fidelidade, FormularioDeEscolhaPorTeclas) {
    pontos(200);
    auto cliente = TNEGCliente::getCliente(8, false);
    ASSERT_TRUE(cliente);
    struct Caso {
        const char* nome;
        bool confirmarUso;
        std::function<void(TFormConsultaPremios&)> teclas;
        int premio;   // 0: none
        bool perguntou;
    };
    const Caso casos[] = {
        {"Enter na primeira linha", false, [](TFormConsultaPremios& f) { QTest::keyClick(f.SgDados, Qt::Key_Return); },
         1, false},
        {"seta e Enter", false,
         [](TFormConsultaPremios& f) {
             QTest::keyClick(f.SgDados, Qt::Key_Down);
             QTest::keyClick(f.SgDados, Qt::Key_Return);
         },
         2, false},
        {"F2", false, [](TFormConsultaPremios& f) { QTest::keyClick(f.SgDados, Qt::Key_F2); }, 1, false},
        {"F2 com a pergunta, Sim", true, [](TFormConsultaPremios& f) { QTest::keyClick(f.SgDados, Qt::Key_F2); }, 1,
         true},
        {"F2 com a pergunta, Não", true, [](TFormConsultaPremios& f) { QTest::keyClick(f.SgDados, Qt::Key_F2); }, 0,
         true},
        {"F4", false, [](TFormConsultaPremios& f) { QTest::keyClick(f.SgDados, Qt::Key_F4); }, 0, false},
        {"Esc", false, [](TFormConsultaPremios& f) { QTest::keyClick(f.SgDados, Qt::Key_Escape); }, 0, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        roteiro.roteiro().mostradas.clear();
        responder = [&c](const ui::Mensagem& m) {
            if (m.texto != u"Confirma o uso do premio de fidelidade agora?") return m.padrao;
            EXPECT_EQ(m.titulo, QStringLiteral("Aviso"));
            EXPECT_EQ(m.padrao, ui::Resposta::Nao);
            return c.premio ? ui::Resposta::Sim : ui::Resposta::Nao;
        };
        ContextoPremios contexto;
        contexto.dia = QDate::currentDate();
        contexto.confirmarUso = c.confirmarUso;
        bool mostrou = false;
        Vigia v = Vigia::quandoAbrir<TFormConsultaPremios>([&](TFormConsultaPremios& f) {
            mostrou = true;
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Consulta de prêmios para escolha do cliente"));
            EXPECT_EQ(f.LblCPFCNPJ->text(), CPF_PAULA);
            EXPECT_EQ(f.LblNomeCliente->text(), QStringLiteral("PAULA FIEL"));
            EXPECT_EQ(f.LblPontos->text(), QStringLiteral("200"));
            // Prize, kind, value, (product code), product, (prize id).
            EXPECT_EQ(f.SgDados->rowCount(), 3);
            EXPECT_TRUE(f.SgDados->isColumnHidden(3));
            EXPECT_TRUE(f.SgDados->isColumnHidden(5));
            EXPECT_FALSE(f.SgDados->isColumnHidden(4));
            EXPECT_EQ(f.SgDados->item(1, 0)->text(), QStringLiteral("CAFE TORRADO GRATIS"));
            EXPECT_EQ(f.SgDados->item(1, 1)->text(), QStringLiteral("R$"));
            EXPECT_EQ(f.SgDados->item(1, 2)->text(), QStringLiteral("17,90"));
            EXPECT_EQ(f.SgDados->item(1, 4)->text(), QStringLiteral("6 - CAFE TORRADO E MOIDO 500G"));
            EXPECT_EQ(f.SgDados->item(2, 2)->text(), QStringLiteral("10,00"));
            EXPECT_FALSE(f.SgDados->item(2, 4));
            f.SgDados->setFocus();
            c.teclas(f);
            EXPECT_FALSE(f.isVisible());
        });
        auto premio = TBuscaObjeto::BuscaPremios(*cliente, contexto);
        EXPECT_TRUE(mostrou);
        EXPECT_EQ(premio ? premio->idPremio() : 0, c.premio);
        EXPECT_EQ(mensagens().contains(QStringLiteral("Confirma o uso do premio de fidelidade agora?")), c.perguntou);
    }
}

// The count finds an offer the list no longer shows: the form holds only
// the title row, Enter does nothing, F2 closes without a prize. (The count
// and the list agree now; the list is emptied under the form here.)
TEST_P(Fidelidade, FormularioSemLinhasNaoEscolhe) {
    pontos(200);
    auto cliente = TNEGCliente::getCliente(8, false);
    executar(QStringLiteral("update Premio set nrPontos = 1000"));
    std::unique_ptr<TPremio> premio = std::make_unique<TPremio>();
    ContextoPremios contexto;
    contexto.dia = QDate::currentDate();
    TFormConsultaPremios f(nullptr, *cliente, TNEGCliente::GetTotalPontosClienteFidelidade(cliente.get()), premio,
                           contexto);
    EXPECT_FALSE(premio);   // set to none at creation
    EXPECT_EQ(f.SgDados->rowCount(), 0);
    bool fechou = false;
    QTimer::singleShot(0, &f, [&] {
        ativar(&f);
        QTest::keyClick(f.SgDados, Qt::Key_Return);
        EXPECT_TRUE(f.isVisible());
        QTest::keyClick(f.SgDados, Qt::Key_F2);
        fechou = !f.isVisible();
        if (f.isVisible()) f.reject();
    });
    f.exec();
    EXPECT_TRUE(fechou);
    EXPECT_FALSE(premio);
}

// --- the loyalty step on the sale tab ---------------------------------------------------------

// PAULA picks the coffee ("R$" product prize): its line comes first, marked,
// then the item typed; F2 takes the coffee's value as customer credit and
// the rest in cash; the store records one use of points and the coffee's
// item; the receipt says the prize's value.
TEST_P(Fidelidade, PremioDeProdutoVendidoEGravado) {
    pontos(250);
    Vigia premio = escolher(2);
    {
        Vigia v = identificarPorCpf(CPF_PAULA);
        ler(QStringLiteral("3"));
        ASSERT_TRUE(v.rodou());
    }
    ASSERT_TRUE(premio.rodou()) << "o formulário de prêmios não abriu";
    EXPECT_EQ(linhasDoForm, 3);
    ASSERT_TRUE(tela->premioFidelidade);
    EXPECT_EQ(tela->premioFidelidade->idPremio(), 2);
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("6|17,90|premio"), QStringLiteral("3|24,90")}));
    EXPECT_EQ(tela->getValorProdutoFidelizado(), QStringLiteral("17,90"));

    ASSERT_TRUE(f2([](TfrmPagamento& p) {
        CenarioTela::pagarEmDinheiro(p, QStringLiteral("30"));
        CenarioTela::confirmarPagamento(p);
    })) << "a tela de pagamento não abriu";
    EXPECT_EQ(consultar(QStringLiteral("select count(*) from UsoPontos where idPremio = 2 and cdPessoa = 8")), 1);
    EXPECT_EQ(consultar(QStringLiteral("select count(*) from UsoPontos")), 1);
    EXPECT_EQ(consultar(QStringLiteral("select count(*) from IteLcto where cdProduto = 6 and cdPessoa = 8")), 1);
    EXPECT_EQ(recibo.linhas, QStringList{QStringLiteral("Bonificação da fidelização de R$ 17,90")});
    // The screen was cleared: the next sale asks again.
    EXPECT_FALSE(tela->clienteSelecionado);
    EXPECT_FALSE(tela->premioFidelidade);
}

// A product prize on the sale when the till stops (the mirror left as a stop
// leaves it) and the sale restored at the next login: the prize line comes
// back as the prize, with the prize chosen and the customer's points, so the
// store uses the points once, as it would have before the stop. For the
// "R$" prize the points pay the line; for a "%" prize the line keeps its
// lowered price, never without the points it costs.
TEST_P(Fidelidade, PremioDeProdutoVoltaComoPremioDepoisDaParada) {
    struct Caso {
        const char* nome;
        int premio;
        QStringList linhas;
        const char* dinheiro;
    };
    const Caso casos[] = {
        {"R$", 2, {QStringLiteral("6|17,90|premio"), QStringLiteral("3|24,90")}, "30"},
        {"%", 4, {QStringLiteral("6|8,95|premio"), QStringLiteral("3|24,90")}, "40"},
    };
    executar(QStringLiteral("insert into Premio (idPremio, idTipo, cdProduto, vlValor, dsPremio, nrPontos, dtInicio, "
                            "dtFinal) values (4, 1, 6, 50, 'CAFE PELA METADE', 200, '2024-01-01 00:00:00.000', "
                            "'2099-12-31 00:00:00.000')"));
    pontos(250);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        {
            Vigia premio = escolher(c.premio);
            Vigia v = identificarPorCpf(CPF_PAULA);
            ler(QStringLiteral("3"));
            ASSERT_TRUE(v.rodou());
            ASSERT_TRUE(premio.rodou()) << "o formulário de prêmios não abriu";
        }
        ASSERT_EQ(linhas(), c.linhas);
        fechar();   // the till stops: the mirror stays
        abrir(pasta.path(), [](TPrincipal& t) {
            t.vTurno = QStringLiteral("1");
            t.numeroDoCaixaECF = QStringLiteral("01");
            t.isNFC = true;
        });
        tela->restaurarVendaPendente();
        EXPECT_EQ(linhas(), c.linhas) << mensagens().join(QStringLiteral(" / ")).toStdString();
        ASSERT_TRUE(tela->premioFidelidade);
        EXPECT_EQ(tela->premioFidelidade->idPremio(), c.premio);

        ASSERT_TRUE(f2([&](TfrmPagamento& p) {
            CenarioTela::pagarEmDinheiro(p, QString::fromLatin1(c.dinheiro));
            CenarioTela::confirmarPagamento(p);
        })) << "a tela de pagamento não abriu";
        EXPECT_EQ(consultar(QStringLiteral("select count(*) from UsoPontos where idPremio = %1 and cdPessoa = 8")
                                .arg(c.premio)),
                  1);
        EXPECT_EQ(consultar(QStringLiteral("select count(*) from IteLcto where cdProduto = 6 and cdPessoa = 8")), 1);
        // The next case starts from points that reach a prize again.
        executar(QStringLiteral("delete from UsoPontos"));
        executar(QStringLiteral("delete from IteLcto"));
    }
}

// A product prize whose line the item road refuses (the product is
// inactive): no line, no prize, the operator told after the road's refusal;
// the sale goes on with the item typed.
TEST_P(Fidelidade, PremioDeProdutoRecusadoNaoFicaNaVenda) {
    pontos(250);
    executar(QStringLiteral("update Produto set dsAtivo = 'N' where cdProduto = 6"));
    Vigia premio = escolher(2);
    {
        Vigia v = identificarPorCpf(CPF_PAULA);
        ler(QStringLiteral("3"));
        ASSERT_TRUE(v.rodou());
    }
    ASSERT_TRUE(premio.rodou());
    EXPECT_FALSE(tela->premioFidelidade);
    EXPECT_EQ(linhas(), QStringList{QStringLiteral("3|24,90")});
    const QStringList m = mensagens();
    ASSERT_FALSE(m.isEmpty());
    EXPECT_EQ(m.last(), PREMIO_NAO_LANCADO);
    EXPECT_GE(m.size(), 2) << "a recusa do item não foi dita antes";
    EXPECT_TRUE(tela->clienteSelecionado);
}

// Who gets no form: a customer not enrolled (dropped, asked again at the
// next recipient), an enrolled one whose points reach nothing (kept: the
// step does not run again; the receipt shows the points), Esc in the form.
TEST_P(Fidelidade, SemPremioNaoHaFormularioNemErro) {
    // MARIA (person 2): enrolled, no purchases.
    bool abriu = false;
    {
        Vigia form = Vigia::quandoAbrir<TFormConsultaPremios>([&](TFormConsultaPremios& f) {
            abriu = true;
            f.reject();
        });
        Vigia v = identificarPorCpf(QStringLiteral("52998224725"));
        ler(QStringLiteral("3"));
        ASSERT_TRUE(v.rodou());
    }
    EXPECT_FALSE(abriu);
    ASSERT_TRUE(tela->clienteSelecionado);
    EXPECT_EQ(tela->clienteSelecionado->codigo(), 2);
    EXPECT_EQ(tela->mensagemProgFidelizacao(), QStringLiteral("Pontos acumulados: 0"));
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(QLatin1Char('|')).toStdString();

    // The company of person 3 is a customer without loyalty.
    tela->clienteSelecionado.reset();
    tela->dest->_CODIGO = QStringLiteral("3");
    tela->fidelidadeCliente();
    EXPECT_FALSE(tela->clienteSelecionado);
    EXPECT_TRUE(tela->mensagemProgFidelizacao().isEmpty());
    // Person 7 is a supplier, person 99 does not exist.
    for (const char* codigo : {"7", "99"}) {
        tela->dest->_CODIGO = QString::fromLatin1(codigo);
        tela->fidelidadeCliente();
        EXPECT_FALSE(tela->clienteSelecionado) << codigo;
    }

    // PAULA with points, Esc: no prize, and no second form in this sale.
    pontos(200);
    tela->dest->_CODIGO = QStringLiteral("8");
    {
        Vigia esc = escolher(0);
        tela->fidelidadeCliente();
        EXPECT_TRUE(esc.rodou());
    }
    EXPECT_FALSE(tela->premioFidelidade);
    ASSERT_TRUE(tela->clienteSelecionado);
    abriu = false;
    {
        Vigia form = Vigia::quandoAbrir<TFormConsultaPremios>([&](TFormConsultaPremios& f) {
            abriu = true;
            f.reject();
        });
        tela->fidelidadeCliente();
        QTest::qWait(50);
    }
    EXPECT_FALSE(abriu);
    EXPECT_EQ(tela->mensagemProgFidelizacao(), QStringLiteral("Pontos acumulados: 200"));
}

// The receipt's loyalty line for each kind of prize.
TEST_P(Fidelidade, LinhaDoReciboParaCadaPremio) {
    pontos(200);
    {
        Vigia v = identificarPorCpf(CPF_PAULA);
        Vigia esc = escolher(0);
        ler(QStringLiteral("6"));
        ASSERT_TRUE(v.rodou());
    }
    ASSERT_EQ(linhas(), QStringList{QStringLiteral("6|17,90")});
    TItemNF* cafe = tela->listaDeItensNF->Items(0);
    auto premio = [](const char* tipo, bool comProduto, double valor) {
        auto p = std::make_unique<TPremio>();
        p->setIdPremio(1);
        auto t = std::make_unique<TTipoPremio>();
        t->setDsTipo(QString::fromLatin1(tipo));
        p->setTipo(std::move(t));
        if (comProduto) {
            auto produto = std::make_unique<TDOMProduto>();
            produto->setCdProduto(6);
            p->setProduto(std::move(produto));
        }
        p->setVlValor(Currency::deDouble(valor));
        return p;
    };
    struct Caso {
        const char* nome;
        std::function<void()> preparar;
        QString linha;
    };
    const Caso casos[] = {
        {"pontos", [&] { tela->premioFidelidade.reset(); }, QStringLiteral("Pontos acumulados: 200")},
        {"desconto", [&] {
             tela->premioFidelidade = premio("%", false, 5);
             tela->totaisNF->_vDesconto = Currency::deBruto(25000);
         },
         QStringLiteral("Bonificação da fidelização de R$ 2,50")},
        {"produto R$", [&] { tela->premioFidelidade = premio("R$", true, 17.9); },
         QStringLiteral("Bonificação da fidelização de R$ 17,90")},
        {"produto %", [&] {
             tela->premioFidelidade = premio("%", true, 10);
             cafe->_PrecoRealTotal = Currency::deBruto(161100);
         },
         QStringLiteral("Bonificação da fidelização nos itens codigo 6 de R$ 1,79")},
        {"produto % sem preço lido", [&] { cafe->_codigo = QStringLiteral("CAFE"); },
         QStringLiteral("Ganhou um desconto no item: 1")},
        {"nenhuma linha do prêmio", [&] { cafe->_itemFidelidade = false; }, QString()},
        {"sem cliente", [&] {
             tela->premioFidelidade.reset();
             tela->clienteSelecionado.reset();
         },
         QString()},
    };
    cafe->_itemFidelidade = true;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.preparar();
        EXPECT_EQ(tela->mensagemProgFidelizacao(), c.linha);
    }
}

// --- the NF-e tab ------------------------------------------------------------------------------

// A "%" prize of 5 on the NF-e tab (launch type 2, nature 0, set here as the
// recipient form would): with 10 already typed the prize is dropped and the
// operator told; with 3 the field becomes 5, locked, and the items and
// totals take it.
TEST_P(Fidelidade, PremioPercentualNaAbaNFe) {
    pontos(200);
    TPrincipal& t = *tela;
    t.pgcNFC->setCurrentWidget(t.tsNFE);
    t.isNFC = false;
    TOpcoesDocumento& o = t.contextoItem().opcoes;
    o.tipoLancamento = 2;
    o.natureza = 0;
    DadosDestinatario d;
    d.codigo = QStringLiteral("8");
    d.UF = QStringLiteral("SP");
    d.indFinal = 1;
    d.idDest = 1;
    d.indIEDest = QStringLiteral("9");
    d.tipoDestinatario = QStringLiteral("PF");
    struct Caso {
        const char* digitado;
        bool aplicado;
        QString campo;
    };
    for (const Caso& c : {Caso{"10", false, QStringLiteral("10")}, Caso{"3", true, QStringLiteral("5")}}) {
        SCOPED_TRACE(c.digitado);
        roteiro.roteiro().mostradas.clear();
        t.clienteSelecionado.reset();
        t.premioFidelidade.reset();
        t.EdtDesconto->setEnabled(true);
        t.EdtDesconto->setText(QString::fromLatin1(c.digitado));
        t.dest = TDestinatario2G::NovoDestinatario(d);
        {
            Vigia v = escolher(1);
            t.fidelidadeCliente();
            ASSERT_TRUE(v.rodou());
        }
        EXPECT_EQ(t.EdtDesconto->text(), c.campo);
        EXPECT_EQ(t.EdtDesconto->isEnabled(), !c.aplicado);
        EXPECT_EQ(bool(t.premioFidelidade), c.aplicado);
        if (c.aplicado) {
            EXPECT_TRUE(mensagens().isEmpty());
            if (t.totaisNF) {
                EXPECT_EQ(t.totaisNF->_pDesconto, 5.0);
            }
        } else {
            ASSERT_EQ(roteiro.mostradas().size(), 1u);
            EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("A premiação ficará para outra oportunidade."));
            EXPECT_EQ(roteiro.mostradas()[0].titulo,
                      QStringLiteral("Desconto do premio menor que o desconto do lançamento."));
        }
    }
}

INSTANCIAR_EM_CADA_BANCO(Fidelidade);

} // namespace arquivo_FidelidadeTest
