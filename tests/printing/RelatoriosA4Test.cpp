// The A4 pieces: the rules of the order report (decimals, totals, title,
// logo) without rendering, then the order report of sales stored by the real
// store, the receipt report and the voucher preview, written as PDFs and read
// back with poppler-utils and zbarimg, on SQLite and on PostgreSQL.

#include <gtest/gtest.h>

#include "core/Configuracoes.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "platform/db/Query.h"
#include "platform/money/TextoDecimal.h"
#include "platform/report/Saida.h"
#include "platform/ui/Mensagem.h"
#include "printing/ComprovantesA4.h"
#include "printing/RelPedidos.h"
#include "printing/RelRecibo.h"
#include "printing/ReimpressaoPedido.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/EmpatesDecimais.h"
#include "tests/fixtures/FerramentasPdf.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioGravacao.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_RelatoriosA4Test {

namespace {

// --- rules ---------------------------------------------------------------------------------

TEST(RegrasRelPedidos, CasasDecimaisDoDetalhe) {
    struct Caso {
        int casas;
        const char* texto;
        const char* impresso;
    };
    for (const Caso c : {Caso{0, "2,5", "3"}, Caso{0, "-2,5", "-3"}, Caso{0, "1,4", "1"}, Caso{2, "3", "3,00"},
                         Caso{3, "2", "2,000"}, Caso{2, "", ""}, Caso{2, "abc", ""}, Caso{2, "1234,565", "1234,57"},
                         Caso{2, "1.234,5", "1234,50"}, Caso{-1, "7,5", "8"}})
        EXPECT_EQ(aplicarCasasDecimais(QString::fromLatin1(c.texto), c.casas), QString::fromLatin1(c.impresso))
            << c.casas << " casas, " << c.texto;
}

// The table of ties through the detail's decimals rule, from the text as
// typed and from the text the report engine writes for the field's double
// (the path of a printed line): halves away from zero on the decimal, so the
// rule and the report's formatter agree on every tie.
TEST(RegrasRelPedidos, EmpatesDoDetalheNoValorDecimal) {
    for (const empates::Caso& c : empates::CASOS) {
        SCOPED_TRACE(std::string(c.valor) + " a " + std::to_string(c.casas) + " casas");
        const QString esperado = QString::fromLatin1(c.esperado);
        EXPECT_EQ(aplicarCasasDecimais(QString::fromLatin1(c.valor), c.casas), esperado);
        const double campo = std::stod(empates::comPonto(c.valor));
        EXPECT_EQ(aplicarCasasDecimais(rel::formatarNumeroPadrao(campo, QString()), c.casas), esperado);
        const QString mascara = c.casas > 0 ? QStringLiteral("0.") + QString(c.casas, u'0') : QStringLiteral("0");
        EXPECT_EQ(rel::formatarNumeroPadrao(campo, mascara), esperado);
    }
}

TEST(RegrasRelPedidos, TotaisDoSumario) {
    struct Caso {
        double valor, desconto, acrescimo;
        const char *porcento, *acreDesc, *total;
    };
    const Caso casos[] = {
        {100, 10, 0, "10,00", "10,00", "90,00"},             // discount only
        {100, 0, 5, "0,00", "5,00", "105,00"},               // surcharge only
        {100, 0, 0, "0,00", "0,00", "100,00"},               // neither
        {100, 10, 5, "5,00", "5,00", "95,00"},               // both: what they come to, a net discount
        {100, 2, 12, "0,00", "10,00", "110,00"},             // both: a net surcharge
        {0, 10, 0, "0,00", "10,00", "-10,00"},               // no division by zero
        {2000000, 1234567.89, 0, "61,73", "1234567,89", "765432,11"},   // cents kept above a million
        {43.5, 5, 0, "11,49", "5,00", "38,50"},
        {1.005, 0.0025, 0, "0,50", "0,00", "1,00"},          // 1,0050 - 0,0025: 1,00 shown, 0,4975 %
        {1.005, 0, 0, "0,00", "0,00", "1,01"},               // a tie of four decimals goes up
        {20, 0.1, 0, "0,50", "0,10", "19,90"},               // exactly 0,5 %
        {200, 0.01, 0, "0,01", "0,01", "199,99"},            // 0,005 % goes up
    };
    for (const Caso& c : casos) {
        const TTotaisRelPedido t = calcularTotaisRelPedido(Currency::deDouble(c.valor), Currency::deDouble(c.desconto),
                                                           Currency::deDouble(c.acrescimo));
        EXPECT_EQ(t.descontoPorcento, QString::fromLatin1(c.porcento)) << c.valor << "/" << c.desconto << "/" << c.acrescimo;
        EXPECT_EQ(t.acrescimoDesconto, QString::fromLatin1(c.acreDesc)) << c.valor << "/" << c.desconto;
        EXPECT_EQ(t.total, QString::fromLatin1(c.total)) << c.valor << "/" << c.desconto;
    }
}

TEST(RegrasRelPedidos, TituloPeloStatusDoLancamento) {
    const std::pair<const char*, const char*> casos[] = {
        {"F", "Pedido"},       {"I", "Conserto"},      {"H", "Outras Saídas"},        {"J", "Demonstração"},
        {"R", "Doação"},       {"L", "Transferência"}, {"M", "Devolução Fornecedor"}, {"B", "Pedido"},
        {"", "Pedido"},        {"f", "Pedido"}};
    for (const auto& [status, titulo] : casos)
        EXPECT_EQ(tituloRelPedidoPorStatus(QString::fromLatin1(status)), QString::fromUtf8(titulo)) << status;
}

TEST(RegrasRelPedidos, LogoDoReciboPorArquivoEPerfil) {
    QTemporaryDir comLogo, semLogo, ilegivel;
    QImage logo(90, 45, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    ASSERT_TRUE(logo.save(comLogo.filePath(QStringLiteral("Logo_Cupom.JPG")), "JPG"));
    QFile ruim(ilegivel.filePath(QStringLiteral("Logo_Cupom.JPG")));
    ASSERT_TRUE(ruim.open(QIODevice::WriteOnly));
    ruim.write("isto nao e uma imagem");
    ruim.close();

    static QStringList avisos;
    avisos.clear();
    const QtMessageHandler anterior = qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext&, const QString& m) {
        if (tipo == QtWarningMsg) avisos << m;
    });
    struct Caso {
        QString pasta;
        const char* perfil;
        bool logo;
        bool aviso;
    };
    const Caso casos[] = {{comLogo.path(), "KELV", true, false},    {comLogo.path(), "baxteu ", false, false},
                          {semLogo.path(), "KELV", false, false},   {semLogo.path(), "BAXTEU", false, false},
                          {ilegivel.path(), "KELV", false, true},   {ilegivel.path(), "BAXTEU", false, false}};
    for (const Caso& c : casos) {
        avisos.clear();
        const PerfilInstalacao perfil =
            calcularPerfilInstalacao(QString::fromLatin1(c.perfil), QString(), ConfiguracaoPerfil{});
        const QImage i = carregarLogoRecibo(c.pasta, perfil.reciboA4SemLogo);
        EXPECT_EQ(!i.isNull(), c.logo) << c.pasta.toStdString() << " " << c.perfil;
        EXPECT_EQ(!avisos.isEmpty(), c.aviso) << c.pasta.toStdString() << " " << c.perfil;
        if (c.aviso && !avisos.isEmpty()) {
            EXPECT_TRUE(avisos.first().contains(QStringLiteral("Logo_Cupom.JPG")));
        }
    }
    qInstallMessageHandler(anterior);
}

TEST(RegrasRelPedidos, ComprovanteTefEmLinhasDe48ComAUltimaCurtaMantida) {
    QString texto;
    for (int i = 0; i < 100; ++i) texto += QChar(u'A' + i % 26);
    const QStringList l = linhasComprovanteTEF(texto);
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(l.at(0), texto.left(48));
    EXPECT_EQ(l.at(1), texto.mid(48, 48));
    EXPECT_EQ(l.at(2), QStringLiteral("STUV"));
    EXPECT_EQ(l.at(3), QString(48, QLatin1Char(' ')));
    EXPECT_EQ(l.at(4), QString(48, QLatin1Char(' ')));
    EXPECT_EQ(linhasComprovanteTEF(QString(96, QLatin1Char('x'))).size(), 4);
    EXPECT_EQ(linhasComprovanteTEF(QString()).size(), 2);
}

TEST(RegrasRelPedidos, ProcedimentoNoSqlServerEOrdemDosItens) {
    EXPECT_EQ(sqlImpPedidoPrevenda(db::Motor::SQLServer, 3),
              QStringLiteral("EXEC QZT_Imp_Pedido_Prevenda;1 @DSLANCAMENTO = :DSLANCAMENTO, @CODIGO = :CODIGO, "
                             "@FLAG = :FLAG, @ordem = :ORDEM"));
    EXPECT_TRUE(sqlImpPedidoPrevenda(db::Motor::PostgreSQL, 3).endsWith(
        QStringLiteral("ORDER BY CASE WHEN P.dsPrateleira IS NULL THEN 1 ELSE 0 END, P.dsPrateleira, "
                       "CASE WHEN P.nmProduto IS NULL THEN 1 ELSE 0 END, P.nmProduto, I.cdIteLcto")));
}

// --- on the databases ------------------------------------------------------------------------

// The shop, a customer with address and CPF, five products; the sales are
// stored by the real store.
class RelatoriosA4 : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db::Conexao& c = modulo().conexao();
        c.executar(QStringLiteral("update Sequencial set nrPedidos = 1000"));
        executar(QStringLiteral("insert into Configuracao (cdConfiguracao, nmEmpresa, dsEndereco, dsCGC, dsInscricao, "
                                "dsCidade, dsUf, ordemImpressaoPreVenda) values (1, :EMPRESA, :ENDERECO, :CNPJ, :IE, "
                                ":CIDADE, :UF, 4)"),
                 {{"EMPRESA", QStringLiteral("MERCADO SÃO JOÃO")},
                  {"ENDERECO", QStringLiteral("PRAÇA DA SÉ, 100")},
                  {"CNPJ", QStringLiteral("12.345.678/0001-95")},
                  {"IE", QStringLiteral("110220333044")},
                  {"CIDADE", QStringLiteral("SÃO PAULO")},
                  {"UF", QStringLiteral("SP")}});
        c.executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, dsAtivo) values "
                                  "(5, 'MARIA DA SILVA', 'F', 'S')"));
        c.executar(QStringLiteral("insert into P_Fisica (cdPessoa, dsCPF, dsIdentidade) values (5, '52998224725', "
                                  "'1234567')"));
        c.executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsComplemento, dsBairro, "
                                  "dsCidade, dsUF, dsCEP) values (5, 'RUA DAS FLORES', '200', 'AP 12', "
                                  "'VILA MARIANA', 'SAO PAULO', 'SP', '04000-000')"));
        c.executar(QStringLiteral("insert into Telefone (cdPessoa, nmTelefone) values (5, '11 5555-0001')"));
        c.executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, dsAtivo) values (7, 'JOAO VENDEDOR', 'S')"));
        // code, name, bar code, reference, unit, shelf
        const char* produtos[][6] = {{"201", "ARROZ TIPO 1 5KG", "7891000100103", "Z1", "PC", "C"},
                                     {"202", "FEIJAO CARIOCA 1KG", "7891000200209", "M2", "PC", "A"},
                                     {"203", "AZEITE EXTRA VIRGEM 500ML", "7891000300305", "A3", "UN", "B"},
                                     {"204", "BANANA PRATA", "", "Q4", "KG", "A"},
                                     {"205", "AGUA MINERAL 1,5L", "7891000500507", "B5", "UN", "C"}};
        for (const auto& p : produtos)
            executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, cdFabricante, dsReferencia, dsUnidade, "
                                    "nrQtdReal, dsPrateleira) values (:C, :N, :F, :R, :U, 100000, :P)"),
                     {{"C", QString::fromLatin1(p[0]).toInt()},
                      {"N", QString::fromLatin1(p[1])},
                      {"F", QString::fromLatin1(p[2])},
                      {"R", QString::fromLatin1(p[3])},
                      {"U", QString::fromLatin1(p[4])},
                      {"P", QString::fromLatin1(p[5])}});
        principal.vCasasPreco = 2;
        principal.vCasasQtd = 3;
        principal.vMensagemPromocional = QStringLiteral("OBRIGADO PELA PREFERÊNCIA!");
        a4 = std::make_unique<TComprovantesA4>(principal, &perfil);
        a4->agora = [] { return QDateTime(QDate(2026, 3, 9), QTime(14, 5, 6)); };
        a4->pastaLogo = pasta.path();
        saida = std::make_unique<rel::SaidaEmPdf>(pasta.filePath(QStringLiteral("pdf")));
        anterior = rel::definirSaida(saida.get());
    }
    void TearDown() override {
        rel::definirSaida(anterior);
        a4.reset();
        TesteEmModulo::TearDown();
    }

    // A sale of `itens` lines, entered as 203, 201, 205, 202, 204 over and
    // over (quantity 1 + line / 5, 1,5 for the bananas), with a discount,
    // paid in cash; stored by the store. Answers the launch number.
    QString venderEGravar(int itens, Currency desconto = Currency::deDouble(5), Currency acrescimo = Currency()) {
        cenario_gravacao::VendaEmBranco venda(modulo().conexao());
        const double precos[] = {24.9, 8.49, 32.5, 5.99, 2.5};
        const int entrada[] = {2, 0, 4, 1, 3};
        for (int i = 0; i < itens; ++i) {
            const int k = entrada[i % 5];
            TItemNF* item = venda.item(QString::number(201 + k), k == 3 ? 1.5 : 1 + i / 5, precos[k]);
            item->_descricao = QStringLiteral("ITEM %1").arg(201 + k);
        }
        venda.totais._vDesconto = desconto;
        venda.totais._vTotalNF -= desconto;
        venda.totais._vAcrescimo = acrescimo;
        venda.totais._vTotalNF += acrescimo;
        venda.pagamento.valor = venda.totais._vTotalNF;
        venda.pagamento.addPagamentoEmDinheiro(venda.totais._vTotalNF, venda.totais._vTotalNF);
        TGravacaoVenda g(modulo().conexao(), nullptr);
        EXPECT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << "a venda não foi gravada";
        return g.numeroDaNota;
    }

    // A sale of the lines (product 201 at each line's quantity and price, the
    // line's value as the sale screen computes it), paid in cash and stored
    // by the store; its launch number in `numero`.
    void venderLinhas(const std::vector<empates::Linha>& linhas, QString& numero, Currency desconto = Currency()) {
        cenario_gravacao::VendaEmBranco venda(modulo().conexao());
        for (const empates::Linha& l : linhas) {
            TItemNF* item = venda.item(QStringLiteral("201"), empates::numero(l.quantidade), empates::numero(l.preco));
            ASSERT_EQ(item->_precoUnitario, *Currency::deTexto(QString::fromLatin1(l.preco))) << l.preco;
            item->_precoTotal = decimal::totalDaLinha(item->_quantidade, item->_precoUnitario);
            item->_PrecoRealTotal = item->_precoTotal;
        }
        venda.totais._vDesconto = desconto;
        venda.totais._vTotalNF -= desconto;
        venda.pagamento.valor = venda.totais._vTotalNF;
        venda.pagamento.addPagamentoEmDinheiro(venda.totais._vTotalNF, venda.totais._vTotalNF);
        TGravacaoVenda g(modulo().conexao(), nullptr);
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << "a venda não foi gravada";
        numero = g.numeroDaNota;
    }

    // The order report of such a sale with the price at `casas` decimals:
    // each line prints its value (with zeros for the price's decimals past
    // the cent), and the printed lines add up to the lines' values, to the
    // printed subtotal and total and to the launch's stored amount, with no
    // discount.
    void conferirPedido(const rel::Documento& d, const QString& numero, const std::vector<empates::Linha>& linhas,
                        int casas) {
        const QStringList impressas = d.textos(QStringLiteral("QreTotal"));
        ASSERT_EQ(impressas.size(), static_cast<qsizetype>(linhas.size()));
        Currency soma;
        Currency esperado;
        for (qsizetype i = 0; i < impressas.size(); ++i) {
            const empates::Linha& l = linhas[static_cast<size_t>(i)];
            EXPECT_EQ(impressas.at(i), QString::fromLatin1(l.valor) + QString(std::max(casas - 2, 0), QLatin1Char('0')))
                << casas << " casas: " << l.quantidade << " x " << l.preco;
            soma += Currency::deTexto(impressas.at(i)).value_or(Currency::deBruto(-1));
            esperado += *Currency::deTexto(QString::fromLatin1(l.valor));
        }
        EXPECT_EQ(soma, esperado) << casas << " casas";
        EXPECT_EQ(d.textos(QStringLiteral("QreSubTotal")), QStringList{decimal::formatarMoeda(soma, true)}) << casas;
        EXPECT_EQ(d.textos(QStringLiteral("QrlTotalG")), QStringList{soma.formatar(2)}) << casas;
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select vlValor, vlDesconto from Lancto where dsLancamento = :N"));
        q.param(QStringLiteral("N"), numero);
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.campo(QStringLiteral("vlValor")).asCurrency(), soma) << casas;
        EXPECT_TRUE(q.campo(QStringLiteral("vlDesconto")).asCurrency().eZero()) << casas;
    }

    // The lines sold and their order report built with the price at `casas`
    // decimals, checked as above.
    void pedidoComCasas(int casas, const std::vector<empates::Linha>& linhas) {
        principal.vCasasPreco = casas;
        QString numero;
        ASSERT_NO_FATAL_FAILURE(venderLinhas(linhas, numero));
        rel::Documento d;
        ASSERT_TRUE(a4->montarRelatorioPedido(dados(numero, static_cast<int>(linhas.size())), d));
        conferirPedido(d, numero, linhas, casas);
    }

    TDadosRelatorioPedido dados(const QString& numero, int itens) {
        TDadosRelatorioPedido d;
        d.numeroDaNota = numero;
        d.codigoCliente = QStringLiteral("5");
        d.nomeCliente = QStringLiteral("MARIA DA SILVA");
        d.codigoVendedor = QStringLiteral("7");
        d.nomeVendedor = QStringLiteral("JOAO VENDEDOR");
        d.nomeOperador = QStringLiteral("ANA CAIXA");
        d.hora = QTime(14, 5, 6);
        d.dinheiro = Currency::deDouble(23.5);
        d.credito = Currency::deDouble(20);
        d.troco = Currency::deDouble(1.5);
        d.tipoCobranca = QStringLiteral("CARNÊ");
        d.parcelas = {{numero + QStringLiteral("-1/2"), QStringLiteral("08/04/2026"), Currency::deDouble(10)},
                      {numero + QStringLiteral("-2/2"), QStringLiteral("08/05/2026"), Currency::deDouble(10)}};
        d.observacao = QStringLiteral("ENTREGAR PELA MANHÃ");
        d.quantidadeItens = itens;
        return d;
    }

    QString texto(int i = -1) {
        QString erro;
        const QString t = pdf::texto(saida->arquivos.value(i < 0 ? saida->arquivos.size() - 1 : i), true, &erro);
        EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
        return t;
    }

    QTemporaryDir pasta;
    TConfiguracoesPrincipal principal;
    PerfilInstalacao perfil;
    std::unique_ptr<TComprovantesA4> a4;
    std::unique_ptr<rel::SaidaEmPdf> saida;
    rel::Saida* anterior = nullptr;
    ui::RoteiroAtivo roteiro;
};

TEST_P(RelatoriosA4, PedidoDeVendaGravadaEmMeiaFolhaComTextoNumerosECodigoDeBarras) {
    const QString numero = venderEGravar(3);   // 32,50 + 24,90 + 2,50 = 59,90; 5,00 off
    ASSERT_FALSE(numero.isEmpty());
    a4->imprimirRelatorioPedido(dados(numero, 3));
    ASSERT_EQ(saida->arquivos.size(), 1) << (roteiro.mostradas().empty() ? "" : roteiro.mostradas().front().texto.toStdString());
    EXPECT_EQ(saida->modos, QStringList{QStringLiteral("imprimir")});   // print dialog first

    QString erro;
    const pdf::Info info = pdf::info(saida->arquivos.first(), &erro);
    ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_EQ(info.paginas, 1);
    EXPECT_NEAR(info.tamanhoMm.width(), 210, 0.5);
    EXPECT_NEAR(info.tamanhoMm.height(), 140, 0.5);

    const QString t = texto();
    for (const QString& frase :
         QStringList{QStringLiteral("MERCADO SÃO JOÃO"), QStringLiteral("PRAÇA DA SÉ, 100"), QStringLiteral("Pedido"),
          QStringLiteral("Orçamento: ") + numero, QStringLiteral("Página: 1"), QStringLiteral("Emissão: 09/03/2026 14:05:06"),
          QStringLiteral("Cliente.....: MARIA DA SILVA"), QStringLiteral("Endereço: RUA DAS FLORES, 200"),
          QStringLiteral("Complemento: AP 12"), QStringLiteral("Telefone: 11 5555-0001"),
          QStringLiteral("Bairro: VILA MARIANA"), QStringLiteral("Cidade..: SAO PAULO"), QStringLiteral("Cep...: 04000-000"),
          QStringLiteral("CPF/CNPJ.: 52998224725"), QStringLiteral("RG/IE: 1234567"), QStringLiteral("Cobrança: CARNÊ"),
          QStringLiteral("Vendedor: 7 JOAO VENDEDOR"),
          // code, bar code, reference, name, unit, quantity (3 decimals), gross, net, total (2 decimals)
          QStringLiteral("203 7891000300305 A3 AZEITE EXTRA VIRGEM 500ML UN 1,000 32,50 32,50 32,50"),
          QStringLiteral("201 7891000100103 Z1 ARROZ TIPO 1 5KG PC 1,000 24,90 24,90 24,90"),
          QStringLiteral("205 7891000500507 B5 AGUA MINERAL 1,5L UN 1,000 2,50 2,50 2,50"),
          QStringLiteral("Subtotal R$ 59,90 Desconto % 8,35 Desconto R$ 5,00 Itens: 3,00 Total R$ 54,90"),
          QStringLiteral("Dinheiro: R$ 23,50"), QStringLiteral("Crédito.: R$ 20,00"), QStringLiteral("Troco: R$ 1,50"),
          numero + QStringLiteral("-1/2 08/04/2026 10,00"), numero + QStringLiteral("-2/2 08/05/2026 10,00"),
          QStringLiteral("Observação: ENTREGAR PELA MANHÃ"), QStringLiteral("Mensagem: OBRIGADO PELA PREFERÊNCIA!"),
          QStringLiteral("Documento sem valor fiscal")})
        EXPECT_TRUE(pdf::temFrase(t, frase)) << frase.toStdString() << "\n" << t.toStdString();

    const QStringList codigos = pdf::codigosDeBarras(saida->arquivos.first(), 1, &erro);
    ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_EQ(codigos, QStringList{numero});
}

TEST_P(RelatoriosA4, PedidoDe60ItensOcupaFolhasInteirasNumeradasComUmSumarioNoFim) {
    const QString numero = venderEGravar(60);
    a4->imprimirRelatorioPedido(dados(numero, 60));
    ASSERT_EQ(saida->arquivos.size(), 1);
    const rel::Documento& d = saida->documentos.first();
    QString erro;
    const pdf::Info info = pdf::info(saida->arquivos.first(), &erro);
    EXPECT_NEAR(info.tamanhoMm.height(), 297, 0.5);
    ASSERT_GE(info.paginas, 2);
    EXPECT_EQ(info.paginas, d.paginas.size());
    const QStringList paginas = texto().split(QLatin1Char('\f'));
    int sumarios = 0;
    for (int i = 0; i < info.paginas; ++i) {
        EXPECT_TRUE(pdf::temFrase(paginas.value(i), QStringLiteral("Página: %1").arg(i + 1)));
        EXPECT_TRUE(pdf::temFrase(paginas.value(i), QStringLiteral("Orçamento: ") + numero));
        if (pdf::temFrase(paginas.value(i), QStringLiteral("Documento sem valor fiscal"))) ++sumarios;
    }
    EXPECT_EQ(sumarios, 1);
    EXPECT_TRUE(pdf::temFrase(paginas.value(info.paginas - 1), QStringLiteral("Documento sem valor fiscal")));
    EXPECT_EQ(d.textos(QStringLiteral("QreCodigo")).size(), 60);
    // 12 lines of each product; quantities 1 to 12, bananas 1,5 each.
    EXPECT_EQ(d.textos(QStringLiteral("QRLItens")), QStringList{QStringLiteral("330,00")});
    // The detail never runs into the bottom margin.
    for (const rel::Pagina& p : d.paginas)
        for (const rel::Item* it : p.de(QStringLiteral("QreCodigo"))) EXPECT_LE(it->ret.bottom(), rel::mmParaPixels(287));
}

TEST_P(RelatoriosA4, OrdemDosItensPelaConfiguracao) {
    const QString numero = venderEGravar(5);
    struct Caso {
        int ordem;
        QStringList codigos;
    };
    const Caso casos[] = {
        {0, {"201", "202", "203", "204", "205"}},   // by code
        {1, {"205", "201", "203", "204", "202"}},   // by name: AGUA ARROZ AZEITE BANANA FEIJAO
        {2, {"203", "205", "202", "204", "201"}},   // by reference: A3 B5 M2 Q4 Z1
        {3, {"204", "202", "203", "205", "201"}},   // by shelf (A A B C C), then name
        {4, {"203", "201", "205", "202", "204"}},   // as entered
        {9, {"203", "201", "205", "202", "204"}},
    };
    for (const Caso& c : casos) {
        executar(QStringLiteral("update Configuracao set ordemImpressaoPreVenda = :O"), {{"O", c.ordem}});
        rel::Documento d;
        ASSERT_TRUE(a4->montarRelatorioPedido(dados(numero, 5), d));
        EXPECT_EQ(d.textos(QStringLiteral("QreCodigo")), c.codigos) << "ordem " << c.ordem;
    }
}

TEST_P(RelatoriosA4, PaginaEFaixasPorPerfilECasasDecimais) {
    const QString numero = venderEGravar(3);
    struct Caso {
        const char* perfil;
        ui::Resposta meiaFolha;
        double altura;
        QStringList escondidos;
        QStringList mostrados;
    };
    const Caso casos[] = {
        {"", ui::Resposta::Nao, 140, {"RLMemoOBSBrexu", "qrlOperador", "QrlApelido"}, {"QRExpr1", "QrlDescPorc"}},
        {"PLINGORVASKE", ui::Resposta::Nao, 297, {"qrlOperador"}, {"RLMemoOBSBrexu", "RLObsBrexu"}},
        {"BREXU", ui::Resposta::Nao, 297, {"QrlDescPorc", "QrlAcreDesc", "RLLabel25", "QRLD"},
         {"RLQtdItens", "qrlOperador", "RLItens", "RLMemoOBSBrexu"}},
        {"GUSKRAM", ui::Resposta::Nao, 140, {"RLLabel25", "QrlDescPorc"}, {"QrlAcreDesc"}},
        {"QWELO", ui::Resposta::Sim, 140, {}, {"QrlApelido"}},
        {"QWELO", ui::Resposta::Nao, 297, {}, {"QrlApelido"}},
        {"VEBRIMO", ui::Resposta::Nao, 297, {"QRExpr1", "RLLabel2"}, {}},
    };
    for (const Caso& c : casos) {
        principal.vEmpresa = QString::fromLatin1(c.perfil);
        perfil = calcularPerfilInstalacao(principal.vEmpresa, QString(), ConfiguracaoPerfil{});
        int perguntas = 0;
        roteiro.roteiro().responder = [&](const ui::Mensagem& m) {
            if (m.texto == u"Imprimir em meia folha?") {
                ++perguntas;
                return c.meiaFolha;
            }
            return m.padrao;
        };
        rel::Documento d;
        ASSERT_TRUE(a4->montarRelatorioPedido(dados(numero, 3), d)) << c.perfil;
        EXPECT_EQ(d.papelMm, QSizeF(210, c.altura)) << c.perfil;
        EXPECT_EQ(perguntas, QString::fromLatin1(c.perfil).startsWith(QLatin1String("QWELO")) ||
                                     QString::fromLatin1(c.perfil) == u"VEBRIMO"
                                 ? 1
                                 : 0)
            << c.perfil;
        const rel::Item* sum = nullptr;
        for (const rel::Item& it : d.paginas.last().itens)
            if (it.banda == u"RLBand3" && it.nome.isEmpty()) sum = &it;   // the summary's top border
        ASSERT_TRUE(sum) << c.perfil;
        EXPECT_NEAR(d.paginas.last().de(QStringLiteral("RLLabel43")).first()->ret.top() - sum->ret.top(), 148, 0.01);
        for (const QString& nome : c.escondidos) EXPECT_EQ(d.item(nome), nullptr) << c.perfil << " " << nome.toStdString();
        for (const QString& nome : c.mostrados) EXPECT_NE(d.item(nome), nullptr) << c.perfil << " " << nome.toStdString();
    }
    principal.vEmpresa = QStringLiteral("PLINGORVASKE");
    perfil = calcularPerfilInstalacao(principal.vEmpresa, QString(), ConfiguracaoPerfil{});
    rel::Documento d;
    ASSERT_TRUE(a4->montarRelatorioPedido(dados(numero, 3), d));
    EXPECT_EQ(d.textos(QStringLiteral("RLObsBrexu")), QStringList{QStringLiteral("ATENÇÃO:")});
    EXPECT_TRUE(d.textos(QStringLiteral("RLMemoOBSBrexu")).first().contains(QStringLiteral("Não trocamos mercadoria em promoção.")));
    principal.vEmpresa = QStringLiteral("BREXU");
    perfil = calcularPerfilInstalacao(principal.vEmpresa, QString(), ConfiguracaoPerfil{});
    ASSERT_TRUE(a4->montarRelatorioPedido([&] {
        TDadosRelatorioPedido x = dados(numero, 3);
        x.somaQuantidades = QStringLiteral("3,00");
        return x;
    }(), d));
    EXPECT_EQ(d.textos(QStringLiteral("RLQtdItens")), QStringList{QStringLiteral("3,00")});
    EXPECT_EQ(d.textos(QStringLiteral("qrlOperador")), QStringList{QStringLiteral("Operador: ANA CAIXA")});

    // Decimals: no price decimals, no quantity decimals.
    principal.vEmpresa.clear();
    perfil = PerfilInstalacao();
    principal.vCasasPreco = 0;
    principal.vCasasQtd = 0;
    ASSERT_TRUE(a4->montarRelatorioPedido(dados(numero, 3), d));
    EXPECT_EQ(d.textos(QStringLiteral("QrePreco")),
              (QStringList{QStringLiteral("33"), QStringLiteral("25"), QStringLiteral("3")}));
    EXPECT_EQ(d.textos(QStringLiteral("QreQtd")), (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));
}

TEST_P(RelatoriosA4, SemItensOuLancamentoDesconhecidoNaoImprimeEAvisa) {
    const QString numero = venderEGravar(2);
    for (const TDadosRelatorioPedido& d : {dados(QStringLiteral("999999"), 0), [&] {
                                               TDadosRelatorioPedido x = dados(numero, 2);
                                               x.codigoCliente = QStringLiteral("6");   // another customer's launch
                                               return x;
                                           }()}) {
        a4->imprimirRelatorioPedido(d);
        ASSERT_FALSE(roteiro.mostradas().empty());
        EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("Não há dados para imprimir este pedido."));
        EXPECT_EQ(roteiro.mostradas().back().titulo, QStringLiteral("Aviso"));
    }
    EXPECT_TRUE(saida->arquivos.isEmpty());
}

TEST_P(RelatoriosA4, ReciboA4ComCabecalhoLogoDocumentosEExtenso) {
    // A receipt settling two instalments.
    executar(QStringLiteral("insert into Recibo (cdPessoa, vlValor) values (5, 150)"));
    const int recibo = static_cast<int>(cenario_gravacao::numero(modulo().conexao(), QStringLiteral("select max(idRecibo) from Recibo")));
    for (const auto& [doc, valor, acrescimo, desconto] :
         {std::tuple{"001001-1/2", 80.0, 1.5, 0.0}, std::tuple{"001001-2/2", 1234.56, 0.0, 4.25}})
        executar(QStringLiteral("insert into IteRecibo (nrRecibo, dsLancamento, dsDocumento, vlpagamento, dtEmissao_Doc, "
                                "dtVencimento_Doc, vlAcrescimo, vlDesconto) values (:R, '001001', :D, :V, :E, :VE, :A, :DE)"),
                 {{"R", recibo},
                  {"D", QString::fromLatin1(doc)},
                  {"V", valor},
                  {"E", QDate(2026, 1, 10)},
                  {"VE", QDate(2026, 2, 10)},
                  {"A", acrescimo},
                  {"DE", desconto}});
    QImage logo(143, 72, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    ASSERT_TRUE(logo.save(pasta.filePath(QStringLiteral("Logo_Cupom.JPG")), "JPG"));

    TDadosReciboA4 d;
    d.codigoCliente = QStringLiteral("5");
    d.nomeCliente = QStringLiteral("MARIA DA SILVA");
    d.numeroRecibo = QString::number(recibo);
    d.dataEmissao = QStringLiteral("09/03/2026");
    d.total = QStringLiteral("1314,56");
    d.formaPagamento = QStringLiteral("Forma de pagamento:  Dinheiro: 1314,56");
    d.extenso = QStringLiteral("HUM MIL TREZENTOS E QUATORZE REAIS E CINQUENTA E SEIS CENTAVOS");
    d.numeroLancamento = QStringLiteral("001001");
    d.statusLancamento = QStringLiteral("F");
    for (const char* perfil : {"KELV", "BAXTEU"}) {
        principal.vEmpresa = QString::fromLatin1(perfil);
        this->perfil = calcularPerfilInstalacao(principal.vEmpresa, QString(), ConfiguracaoPerfil{});
        a4->imprimirReciboA4(d);
    }
    d.numeroRecibo = QStringLiteral("0");
    a4->imprimirReciboA4(d);
    ASSERT_EQ(saida->arquivos.size(), 3);
    EXPECT_EQ(saida->modos, QStringList(3, QStringLiteral("visualizar")));

    QString erro;
    const pdf::Info info = pdf::info(saida->arquivos.first(), &erro);
    EXPECT_NEAR(info.tamanhoMm.height(), 297, 0.5);
    const QString t = texto(0);
    for (const QString& frase :
         QStringList{QStringLiteral("MERCADO SÃO JOÃO"), QStringLiteral("CNPJ: 12.345.678/0001-95 I.E.: 110220333044"),
          QStringLiteral("PRAÇA DA SÉ, 100"), QStringLiteral("1314,56"), QStringLiteral("RECIBO"), QStringLiteral("Nº %1").arg(recibo),
          QStringLiteral("Valor por Extenso:"), d.extenso,
          QStringLiteral("Recebi(emos) de(a) 5 - MARIA DA SILVA , a importância líquida acima discriminada."),
          QStringLiteral("001001 001001-1/2 1,50 0,00 80,00 10/01/2026 10/02/2026"),
          QStringLiteral("001001 001001-2/2 0,00 4,25 1.234,56 10/01/2026 10/02/2026"),
          QStringLiteral("Forma de pagamento: Dinheiro: 1314,56"), QStringLiteral("SÃO PAULO 09/03/2026"),
          QStringLiteral("## DOCUMENTO SEM VALOR FISCAL##")})
        EXPECT_TRUE(pdf::temFrase(t, frase)) << frase.toStdString() << "\n" << t.toStdString();
    EXPECT_EQ(pdf::imagens(saida->arquivos.at(0), &erro).size(), 1);
    EXPECT_EQ(pdf::imagens(saida->arquivos.at(1), &erro).size(), 0);   // BAXTEU: no logo
    // Without a logo the header moves to the left edge.
    EXPECT_LT(saida->documentos.at(1).item(QStringLiteral("QRLblEmpresa"))->ret.left(),
              saida->documentos.at(0).item(QStringLiteral("QRLblEmpresa"))->ret.left());
    // Receipt "0": no number made up, and no documents of a receipt 0.
    const QString semNumero = texto(2);
    EXPECT_TRUE(pdf::temFrase(semNumero, QStringLiteral("RECIBO")));
    EXPECT_FALSE(semNumero.contains(QStringLiteral("Nº")));
    EXPECT_FALSE(semNumero.contains(QStringLiteral("001001-1/2")));
}

// The table of ties through the A4 order report of sales stored by the real
// store, each line's value computed as the sale screen computes it: every
// line alone, then all of them in one sale. Each printed line shows the
// line's value, the printed lines add up to the printed subtotal, and the
// subtotal and total are the launch's stored amounts. (A negative price is
// no sale line: those rows stay with the receipt's tests.)
TEST_P(RelatoriosA4, EmpatesDaLinhaNoPedidoSomamOSubtotalGravado) {
    std::vector<empates::Linha> linhas;
    for (const empates::Linha& l : empates::LINHAS)
        if (!QString::fromLatin1(l.preco).startsWith(QLatin1Char('-'))) linhas.push_back(l);
    auto conferir = [&](const std::vector<empates::Linha>& quais) {
        QString numero;
        ASSERT_NO_FATAL_FAILURE(venderLinhas(quais, numero));
        ASSERT_FALSE(numero.isEmpty());
        const qsizetype antes = saida->documentos.size();
        a4->imprimirRelatorioPedido(dados(numero, static_cast<int>(quais.size())));
        ASSERT_EQ(saida->documentos.size(), antes + 1);
        conferirPedido(saida->documentos.last(), numero, quais, 2);
    };
    for (const empates::Linha& l : linhas) {
        SCOPED_TRACE(std::string(l.quantidade) + " x " + l.preco);
        conferir({l});
    }
    SCOPED_TRACE("todas numa venda");
    conferir(linhas);
}

// With 3 or 4 price decimals the line total keeps the price's decimals, but it
// prints the line's value as the sale makes it (the exact product, once to the
// cent): 3 x 0,335 prints 1,010, not 1,005, and the lines add up to the stored
// subtotal.
TEST_P(RelatoriosA4, LinhaComTresOuQuatroCasasNoPrecoMostraOValorDaVenda) {
    // quantity, price, the line's value at the cent
    const std::vector<empates::Linha> linhas{
        {"3", "0,335", "1,01"},      {"7", "0,145", "1,02"},     {"1", "1,005", "1,01"},
        {"2", "1,0025", "2,01"},     {"1", "2,0045", "2,00"},    {"1,005", "1", "1,01"},
        {"2,335", "3", "7,01"},      {"0,125", "0,04", "0,01"},  {"1,5", "0,667", "1,00"},
        {"0,735", "49,9", "36,68"},  {"1,333", "0,375", "0,50"}, {"2,5", "0,201", "0,50"},
        {"3,335", "1,5", "5,00"},    {"1,001", "1,495", "1,50"}, {"1,333", "0,3755", "0,50"},
        {"3", "-0,335", "-1,01"},    {"1", "-1,0025", "-1,00"},  {"2,5", "-0,201", "-0,50"},
    };
    for (const int casas : {3, 4}) {
        SCOPED_TRACE(std::to_string(casas) + " casas");
        ASSERT_NO_FATAL_FAILURE(pedidoComCasas(casas, linhas));
    }
}

// With no or one price decimal the line total does not go under the cent: it
// prints the line's value (the exact product, once to the cent) with two
// decimals, never that value rounded again to the price's mask (0,09 x 0,5
// is 0,05, not 0,1 nor 0), so the lines still add up to the stored subtotal.
TEST_P(RelatoriosA4, LinhaComZeroOuUmaCasaNoPrecoMostraOValorNoCentavo) {
    // quantity, price, the line's value at the cent
    const std::vector<empates::Linha> linhas{
        {"0,09", "0,5", "0,05"},   {"0,333", "1,5", "0,50"}, {"0,15", "3", "0,45"},
        {"1,005", "1", "1,01"},    {"2,335", "3", "7,01"},   {"0,049", "1", "0,05"},
        {"0,249", "1", "0,25"},    {"3", "0,5", "1,50"},     {"0,095", "0,5", "0,05"},
        {"0,125", "0,2", "0,03"},  {"1,25", "2", "2,50"},    {"0,65", "1,5", "0,98"},
    };
    for (const int casas : {0, 1}) {
        SCOPED_TRACE(std::to_string(casas) + " casas");
        ASSERT_NO_FATAL_FAILURE(pedidoComCasas(casas, linhas));
    }
}

// The customer's repair, demonstration or other output (another program's,
// its status in any case) holding the number the till gives the next sale:
// the till numbers a sale past the launches of its own customer and status
// only, so the sale takes that number too. The sale's A4 and its reprint's
// are the sale's: its three items, subtotal and total, none of the other
// launch's lines nor its amounts.
TEST_P(RelatoriosA4, OutroLancamentoDoClienteComONumeroDaVendaForaDoA4) {
    for (const char* status : {"I", "J", "h"}) {
        SCOPED_TRACE(status);
        const QString proximo = QStringLiteral("%1").arg(
            cenario_gravacao::numero(modulo().conexao(), QStringLiteral("select nrPedidos + 1 from Sequencial")), 6, 10,
            QLatin1Char('0'));
        executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, vlValor, vlDesconto, vlAcrescimo) "
                                "values (:N, 5, :S, 300, 40, 0)"),
                 {{"N", proximo}, {"S", QString::fromLatin1(status)}});
        executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                                "vlUnitario, vlUnitario_Bruto) values (:N, 5, :S, 1, 204, 20, 15, 15)"),
                 {{"N", proximo}, {"S", QString::fromLatin1(status)}});
        const QString numero = venderEGravar(3);   // 32,50 + 24,90 + 2,50 = 59,90; 5,00 off
        ASSERT_EQ(numero.toStdString(), proximo.toStdString()) << "a venda não tomou o número do outro lançamento";

        rel::Documento d;
        ASSERT_TRUE(a4->montarRelatorioPedido(dados(numero, 3), d));
        TfrmRelPedidos reimpressao(modulo().conexao());
        TOpcoesRelReimpressao comoEntrados;
        comoEntrados.ordem = 4;   // the items as entered, the shop's setting here
        ASSERT_TRUE(
            prepararRelatorioReimpressao(reimpressao, modulo().conexao(), numero, 5, comoEntrados, QDate(2026, 3, 9)));
        const rel::Documento r = reimpressao.gerar();
        EXPECT_EQ(reimpressao.controle(QStringLiteral("QRLblTitulo")).texto.toStdString(), "Pedido");
        for (const auto& [qual, doc] : {std::pair<const char*, const rel::Documento*>{"A4 da venda", &d},
                                         std::pair<const char*, const rel::Documento*>{"A4 da reimpressão", &r}}) {
            SCOPED_TRACE(qual);
            EXPECT_EQ(doc->textos(QStringLiteral("QreCodigo")).join(QLatin1Char('|')).toStdString(), "203|201|205");
            EXPECT_EQ(doc->textos(QStringLiteral("QreSubTotal")), QStringList{QStringLiteral("59,90")});
            EXPECT_EQ(doc->textos(QStringLiteral("QrlAcreDesc")), QStringList{QStringLiteral("5,00")});
            EXPECT_EQ(doc->textos(QStringLiteral("QrlTotalG")), QStringList{QStringLiteral("54,90")});
            EXPECT_EQ(doc->textos(QStringLiteral("QRLItens")), QStringList{QStringLiteral("3,00")});
        }
    }
}

// A sale with a discount or a surcharge of the whole sale (or both), stored
// by the store (its lines at their prices, the launch's value their sum, the
// discount and surcharge on the launch), paid in cash: the 40-column reprint
// shows them and the total paid, as the A4 of the same sale does; the items'
// subtotal stays the lines' sum.
TEST_P(RelatoriosA4, CopiaDe40ColunasComDescontoEAcrescimoDaVenda) {
    const struct {
        const char *desconto, *acrescimo;
        QStringList totais;   // the copy's lines from the subtotal to the total
        const char* pago;
    } casos[] = {
        {"5,00", "0,00",
         {"SUB TOTAL ==>   59,90", "DESCONTO ( R$ ) 5,00", "DESCONTO (  % ) 8,35", "TOTAL ======>   54,90"}, "54,90"},
        {"0,00", "3,35",
         {"SUB TOTAL ==>   59,90", "ACRESCIMO ( R$ ) 3,35", "DESCONTO ( R$ ) 0,00", "DESCONTO (  % ) 0,00",
          "TOTAL ======>   63,25"},
         "63,25"},
        {"5,00", "2,00",
         {"SUB TOTAL ==>   59,90", "ACRESCIMO ( R$ ) 2,00", "DESCONTO ( R$ ) 5,00", "DESCONTO (  % ) 8,35",
          "TOTAL ======>   56,90"},
         "56,90"},
        {"0,00", "0,00",
         {"SUB TOTAL ==>   59,90", "DESCONTO ( R$ ) 0,00", "DESCONTO (  % ) 0,00", "TOTAL ======>   59,90"}, "59,90"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string("desconto ") + c.desconto + ", acréscimo " + c.acrescimo);
        const QString numero = venderEGravar(3, *Currency::deTexto(QString::fromLatin1(c.desconto)),
                                             *Currency::deTexto(QString::fromLatin1(c.acrescimo)));
        ASSERT_FALSE(numero.isEmpty());
        const QStringList copia =
            linhasReimpressaoPedido(lerPedidoReimpressao(modulo().conexao(), numero, 5),
                                    {QStringLiteral("LOJA"), QString(), false}, QDate(2026, 3, 9));
        const qsizetype sub = copia.indexOf(c.totais.first());
        ASSERT_GE(sub, 0) << copia.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(copia.mid(sub, c.totais.size()).join(QLatin1Char('\n')).toStdString(),
                  c.totais.join(QLatin1Char('\n')).toStdString());
        EXPECT_TRUE(copia.contains(QStringLiteral("A vista: ") + QString::fromLatin1(c.pago)))
            << copia.join(QLatin1Char('\n')).toStdString();
        TfrmRelPedidos reimpressao(modulo().conexao());
        ASSERT_TRUE(prepararRelatorioReimpressao(reimpressao, modulo().conexao(), numero, 5, {}, QDate(2026, 3, 9)));
        EXPECT_EQ(reimpressao.gerar().textos(QStringLiteral("QrlTotalG")), QStringList{QString::fromLatin1(c.pago)});
    }
    // Lines of three and four price decimals with 0,50 off the sale: the
    // copy's total is what was paid.
    SCOPED_TRACE("linhas de quatro casas");
    QString numero;
    ASSERT_NO_FATAL_FAILURE(venderLinhas({{"3", "0,335", "1,01"}, {"2", "1,0025", "2,01"}, {"1,333", "0,3755", "0,50"}},
                                         numero, Currency::deDouble(0.5)));
    const QStringList copia = linhasReimpressaoPedido(lerPedidoReimpressao(modulo().conexao(), numero, 5),
                                                      {QStringLiteral("LOJA"), QString(), false}, QDate(2026, 3, 9));
    EXPECT_TRUE(copia.contains(QStringLiteral("DESCONTO ( R$ ) 0,50"))) << copia.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(copia.contains(QStringLiteral("TOTAL ======>   3,02"))) << copia.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(copia.contains(QStringLiteral("A vista: 3,02"))) << copia.join(QLatin1Char('\n')).toStdString();
}

TEST_P(RelatoriosA4, PreviaDoComprovanteEmLinhasDe48) {
    QString texto100;
    for (int i = 0; i < 100; ++i) texto100 += QChar(u'a' + i % 26);
    a4->visualizarComprovanteTEF(texto100);
    ASSERT_EQ(saida->arquivos.size(), 1);
    EXPECT_EQ(saida->modos, QStringList{QStringLiteral("visualizar")});
    const rel::Documento& d = saida->documentos.first();
    EXPECT_EQ(d.papelMm, QSizeF(210, 297));
    EXPECT_EQ(d.textos(QStringLiteral("qrmTEF")),
              (QStringList{texto100.left(48), texto100.mid(48, 48), texto100.mid(96),
                           QString(48, QLatin1Char(' ')), QString(48, QLatin1Char(' '))}));
    const QStringList linhas = texto().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList comTexto;
    for (const QString& l : linhas)
        if (!l.trimmed().isEmpty() && l != u"\f") comTexto << l.trimmed();
    EXPECT_EQ(comTexto, (QStringList{texto100.left(48), texto100.mid(48, 48), texto100.mid(96)}));
}

INSTANCIAR_EM_CADA_BANCO(RelatoriosA4);

}  // namespace

} // namespace arquivo_RelatoriosA4Test
