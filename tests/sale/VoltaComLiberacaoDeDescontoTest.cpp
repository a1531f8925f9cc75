// A supervisor's release of a payment discount above the operator's limit
// waits, as an event-log row, for the sale's number. The till stops before
// the sale is stored: the restored sale brings the discount back, and with
// it the release, so the stored sale's discount is never above the limit
// with nobody named for it. On each engine, the real screen driven by keys.

#include "core/FrmVerificarPermissao.h"
#include "core/LogEventos.h"
#include "core/Permissoes.h"
#include "payment/FrmDesconto.h"
#include "platform/db/Query.h"
#include "sale/screen/PosGravacaoVenda.h"
#include "sale/store/EspelhoVenda.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

namespace arquivo_VoltaComLiberacaoDeDescontoTest {

namespace {

QString u(const char* texto) { return QString::fromUtf8(texto); }

// One text per row, the columns joined by "|": t text, i integer, m money.
QStringList linhasDoBanco(db::Conexao& c, const QString& sql, const char* tipos) {
    db::Query q(c);
    q.setSQL(sql);
    q.open();
    QStringList r;
    for (; !q.eof(); q.next()) {
        QStringList colunas;
        for (int i = 0; tipos[i]; ++i) {
            const db::Campo campo = q.campo(i);
            if (campo.isNull())
                colunas << QStringLiteral("null");
            else if (tipos[i] == 'i')
                colunas << QString::number(campo.asInteger());
            else if (tipos[i] == 'm')
                colunas << campo.asCurrency().formatar(2);
            else
                colunas << campo.asString().trimmed();
        }
        r << colunas.join(QLatin1Char('|'));
    }
    return r;
}

// Counts the stored sales the screen sends to the order receipt.
class NumerosImpressos : public IImpressaoPedidoVenda {
public:
    void imprimirPedido(TPrincipal& principal) override { numeros << principal.numeroDaNota; }
    QStringList numeros;
};

// The mirror's recipient file with the discount line cut back to its first
// two fields, as a program that kept no release wrote it.
void descontoComoNoEspelhoAntigo() {
    QFile f(TPrincipal::caminhoEspelhoDestinatario());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    f.close();
    bool achou = false;
    for (QString& l : linhas)
        if (campoEspelho(l, 1) == marcaDescontoEspelho()) {
            l = l.section(QLatin1Char('|'), 0, 1);
            achou = true;
        }
    ASSERT_TRUE(achou) << "o espelho não tem a linha do desconto";
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    f.write(linhas.join(QLatin1Char('\n')).toUtf8());
}

// The operator CAIXA (person 5, option 613 only) sells products 2 (2,50),
// 3 (24,90) and 5 (4,99), 32,39, to the final consumer; the company's limit
// is 10 %, and GERENTE (person 6) releases more.
class LiberacaoDeDescontoNaParada : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        anterior = definirImpressaoPedidoVenda(&impressao);
        abrirCaixa();
    }

    void TearDown() override {
        fechar();
        pagamentoComposto.reset();
        definirImpressaoPedidoVenda(anterior);
        TesteEmModulo::TearDown();
    }

    void abrirCaixa() {
        abrir(pasta.path(), [](TPrincipal& t) {
            t.vTurno = QStringLiteral("1");
            t.numeroDoCaixaECF = QStringLiteral("01");
            t.isNFC = true;
        });
        permitir({permissao::CANCELAR_VENDA_OU_ITEM});
    }

    void ler(const QString& codigo) {
        if (!tela->dest) consumidorFinal();
        CenarioTela::ler(codigo);
    }

    // F3 of the payment screen with the percentage typed in its dialog.
    static void descontoEmPercentual(TfrmPagamento& p, const char* percentual) {
        bool abriu = false;
        QTimer::singleShot(0, &p, [&] {
            QPointer<TfrmDescontoPercentual> d = p.findChild<TfrmDescontoPercentual*>();
            if (!d) return;
            abriu = true;
            ativar(d);
            d->edtDesconto->setFocus();
            d->edtDesconto->selectAll();
            QTest::keyClicks(d->edtDesconto, u(percentual));
            QTest::keyClick(d->edtDesconto, Qt::Key_F2);
            if (d && d->isVisible()) d->reject();
        });
        teclaEm(&p, Qt::Key_F3);
        QApplication::processEvents();
        EXPECT_TRUE(abriu) << "o diálogo de desconto não abriu";
    }

    QTemporaryDir pasta;
    NumerosImpressos impressao;
    IImpressaoPedidoVenda* anterior = nullptr;
};

} // namespace

// GERENTE releases 15 % (4,86 of 32,39) and the payment screen is left; the
// till stops. After the restore the sale is paid and stored: the release is
// recorded once, with the day and hour it was given and the discount stored
// (also when a line is cancelled after the restore, 15 % of the 7,49 left:
// 1,13). A discount undone after the restore takes the release with it, and a
// mirror written without the release brings the discount back as before,
// with no release to record.
TEST_P(LiberacaoDeDescontoNaParada, LiberacaoVoltaComODescontoDoPagamento) {
    struct Caso {
        const char* nome;
        bool espelhoAntigo;
        std::function<void()> depoisDaVolta;
        QStringList eventos;   // dsEvento|vlValor|cdUsuario, option 18
        const char* descontoGravado;
    };
    const QString liberado = u("Autorizou desconto de 15,0000 %, (ACIMA do limite)");
    const Caso casos[] = {
        {"15 % mantido", false, {}, {liberado + QStringLiteral("|4,86|6")}, "4,86"},
        {"a linha de 24,90 cancelada depois da volta", false,
         [this] {
             respostas << QStringLiteral("2");
             tecla(Qt::Key_F3);
             EXPECT_EQ(celula(2, 7), QStringLiteral("Cancelado"));
         },
         {liberado + QStringLiteral("|1,13|6")}, "1,13"},
        {"0 % depois da volta", false,
         [this] { ASSERT_TRUE(f2([](TfrmPagamento& p) { descontoEmPercentual(p, "0"); })); }, {}, "0,00"},
        {"espelho sem a liberação", true, {}, {}, "4,86"},
    };
    responder = [](const ui::Mensagem& m) { return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao; };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        executar(QStringLiteral("delete from LogEventos"));
        ler(QStringLiteral("2"));
        ler(QStringLiteral("3"));
        ler(QStringLiteral("5"));
        tela->preencherEspelhoNFDestinatario();   // as the identification writes it
        {
            Vigia vigia = Vigia::quandoAbrir<TfrmVerificarPermissao>([](TfrmVerificarPermissao& d) {
                d.cbbUsuario->setCurrentText(QStringLiteral("GERENTE"));
                d.EdtSenha->setFocus();
                QTest::keyClicks(d.EdtSenha, QStringLiteral("456"));
                QTest::keyClick(d.EdtSenha, Qt::Key_Return);
                if (d.isVisible()) d.reject();
            });
            ASSERT_TRUE(f2([&](TfrmPagamento& p) { descontoEmPercentual(p, "15"); }));
            EXPECT_TRUE(vigia.rodou());
        }
        ASSERT_EQ(tela->totaisNF->_vDesconto, Currency::deBruto(48600));
        ASSERT_TRUE(tela->registroDeEventos.logEvento);
        const QDate dia = tela->registroDeEventos.logEvento->dtEvento.date();
        const QString hora = tela->registroDeEventos.logEvento->hrEvento;

        fechar();   // the till stops: the mirror stays
        abrirCaixa();
        if (caso.espelhoAntigo) { ASSERT_NO_FATAL_FAILURE(descontoComoNoEspelhoAntigo()); }
        roteiro.roteiro().mostradas.clear();
        tela->restaurarVendaPendente();
        ASSERT_TRUE(tela->totaisNF);
        EXPECT_EQ(tela->totaisNF->_vDesconto, Currency::deBruto(48600));
        EXPECT_EQ(textosMostrados(),
                  QStringList{u("Existe uma venda em aberto. Pressione enter para recuperar as informações!")});
        if (caso.depoisDaVolta) { ASSERT_NO_FATAL_FAILURE(caso.depoisDaVolta()); }
        ASSERT_TRUE(f2([&](TfrmPagamento& p) {
            pagarEmDinheiro(p, QStringLiteral("50"));
            confirmarPagamento(p);
        }));
        ASSERT_FALSE(impressao.numeros.isEmpty());
        const QString numero = impressao.numeros.last();
        db::Conexao& c = modulo().conexao();
        EXPECT_EQ(linhasDoBanco(c, QStringLiteral("select vlDesconto from Lancto where dsLancamento = '%1'").arg(numero),
                                "m"),
                  QStringList{QString::fromLatin1(caso.descontoGravado)});
        EXPECT_EQ(linhasDoBanco(c,
                                QStringLiteral("select dsEvento, vlValor, cdUsuario from LogEventos where cdOpcao = '18'"),
                                "tmi"),
                  caso.eventos);
        if (!caso.eventos.isEmpty()) {
            EXPECT_EQ(linhasDoBanco(c, QStringLiteral("select dsLancamento, hrEvento from LogEventos where cdOpcao = '18'"),
                                    "tt"),
                      QStringList{numero + QLatin1Char('|') + hora});
            db::Query q(c);
            q.setSQL(QStringLiteral("select dtEvento from LogEventos where cdOpcao = '18'"));
            q.open();
            ASSERT_FALSE(q.eof());
            EXPECT_EQ(q.campo(0).asDateTime().date(), dia);
        }
        EXPECT_TRUE(tela->listaDeItensEstaVazia());
        EXPECT_FALSE(QFileInfo::exists(TPrincipal::caminhoEspelhoItens()));
        executar(QStringLiteral("delete from Caixa"));
        executar(QStringLiteral("delete from IteLcto"));
        executar(QStringLiteral("delete from Lancto"));
        roteiro.roteiro().mostradas.clear();
    }
}

// GERENTE releases 15 % and the payment screen is left (the mirror keeps
// his release); back in it, 15 % is typed again and CHEFE (person 4, the
// same rights) releases it: the sale stored without a stop names CHEFE. The
// till stops before the payment: the restored sale must name CHEFE too, with
// the hour of his release, not the first one's.
TEST_P(LiberacaoDeDescontoNaParada, SegundaLiberacaoDoMesmoPercentualVoltaComQuemLiberou) {
    executar(QStringLiteral("insert into Senha (dsNome, dsSenha, cdPessoa) "
                            "select 'CHEFE', dsSenha, 4 from Senha where dsNome = 'GERENTE'"));
    executar(QStringLiteral("insert into Permissao (dsNome, nrTag, dsIncluir, dsAlterar, dsExcluir, dsVisualizar, "
                            "dsImprimir, dsBaixa) select 'CHEFE', nrTag, dsIncluir, dsAlterar, dsExcluir, "
                            "dsVisualizar, dsImprimir, dsBaixa from Permissao where dsNome = 'GERENTE'"));
    responder = [](const ui::Mensagem& m) { return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao; };
    ler(QStringLiteral("2"));
    ler(QStringLiteral("3"));
    ler(QStringLiteral("5"));
    tela->preencherEspelhoNFDestinatario();
    const auto liberar = [&](const QString& supervisor) {
        Vigia vigia = Vigia::quandoAbrir<TfrmVerificarPermissao>([supervisor](TfrmVerificarPermissao& d) {
            d.cbbUsuario->setCurrentText(supervisor);
            d.EdtSenha->setFocus();
            QTest::keyClicks(d.EdtSenha, QStringLiteral("456"));
            QTest::keyClick(d.EdtSenha, Qt::Key_Return);
            if (d.isVisible()) d.reject();
        });
        ASSERT_TRUE(f2([&](TfrmPagamento& p) { descontoEmPercentual(p, "15"); }));
        EXPECT_TRUE(vigia.rodou()) << supervisor.toStdString();
    };
    ASSERT_NO_FATAL_FAILURE(liberar(QStringLiteral("GERENTE")));
    ASSERT_TRUE(tela->registroDeEventos.logEvento);
    ASSERT_EQ(tela->registroDeEventos.logEvento->cdUsuario, 6);
    ASSERT_NO_FATAL_FAILURE(liberar(QStringLiteral("CHEFE")));
    ASSERT_EQ(tela->totaisNF->_vDesconto, Currency::deBruto(48600));
    ASSERT_TRUE(tela->registroDeEventos.logEvento);
    ASSERT_EQ(tela->registroDeEventos.logEvento->cdUsuario, 4);   // what the sale without a stop stores
    const QString hora = tela->registroDeEventos.logEvento->hrEvento;

    fechar();   // the till stops: the mirror stays
    abrirCaixa();
    tela->restaurarVendaPendente();
    ASSERT_TRUE(tela->totaisNF);
    EXPECT_EQ(tela->totaisNF->_vDesconto, Currency::deBruto(48600));
    ASSERT_TRUE(f2([&](TfrmPagamento& p) {
        pagarEmDinheiro(p, QStringLiteral("50"));
        confirmarPagamento(p);
    }));
    ASSERT_FALSE(impressao.numeros.isEmpty());
    const QString numero = impressao.numeros.last();
    db::Conexao& c = modulo().conexao();
    EXPECT_EQ(linhasDoBanco(c,
                            QStringLiteral("select dsEvento, vlValor, cdUsuario, dsLancamento, hrEvento from LogEventos "
                                           "where cdOpcao = '18'"),
                            "tmitt"),
              QStringList{u("Autorizou desconto de 15,0000 %, (ACIMA do limite)|4,86|4|") + numero +
                          QLatin1Char('|') + hora});
}

INSTANCIAR_EM_CADA_BANCO(LiberacaoDeDescontoNaParada);

// The release's fields as the mirror keeps them, and back; a damaged or
// foreign line gives no release (the discount alone, as an older file).
TEST(LiberacaoNoEspelho, CamposIdaEVoltaERuinsSemLiberacao) {
    TLogEvento e;
    e.dsEvento = u("Autorizou desconto de 15,0000 %, (ACIMA | do limite)");
    e.dtEvento = db::dataHoraLocal(QDate(2026, 12, 31), QTime(0, 0));
    e.hrEvento = QStringLiteral("23:59:58");
    e.cdUsuario = 6;
    e.cdOpcao = QStringLiteral("18");
    e.vlValor = Currency::deBruto(48600);
    const QString linha = linhaEspelhoDesconto(Currency::deBruto(150000)) + QLatin1Char('|') +
                          montarLinhaEspelho(camposDoEventoAdiado(e));
    EXPECT_EQ(lerLinhaEspelhoDesconto(linha), Currency::deBruto(150000));
    QStringList campos;
    for (int n = 3; n <= 7; ++n) campos << campoEspelho(linha, n);
    const std::optional<TLogEvento> lido = eventoAdiadoDosCampos(campos);
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->dsEvento, e.dsEvento);
    EXPECT_EQ(lido->dtEvento.date(), QDate(2026, 12, 31));
    EXPECT_EQ(lido->hrEvento, e.hrEvento);
    EXPECT_EQ(lido->cdUsuario, 6);
    EXPECT_EQ(lido->cdOpcao, e.cdOpcao);
    EXPECT_TRUE(lido->vlValor.eZero());   // the value is the discount stored with the sale

    const QStringList ruins[] = {
        {},
        {QString(), QString(), QString(), QString(), QString()},
        {QStringLiteral("Autorizou"), QStringLiteral("31/12/2026"), QStringLiteral("23:59:58"), QStringLiteral("6"),
         QStringLiteral("18")},
        {QStringLiteral("Autorizou"), QStringLiteral("2026-02-30"), QStringLiteral("23:59:58"), QStringLiteral("6"),
         QStringLiteral("18")},
        {QStringLiteral("Autorizou"), QStringLiteral("2026-12-31"), QStringLiteral("23h59"), QStringLiteral("6"),
         QStringLiteral("18")},
        {QStringLiteral("Autorizou"), QStringLiteral("2026-12-31"), QStringLiteral("23:59:58"), QStringLiteral("-6"),
         QStringLiteral("18")},
        {QStringLiteral("   "), QStringLiteral("2026-12-31"), QStringLiteral("23:59:58"), QStringLiteral("6"),
         QStringLiteral("18")},
    };
    for (const QStringList& r : ruins) EXPECT_FALSE(eventoAdiadoDosCampos(r)) << r.join(QLatin1Char('|')).toStdString();
}

} // namespace arquivo_VoltaComLiberacaoDeDescontoTest
