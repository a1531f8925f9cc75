#include <gtest/gtest.h>

#include "core/Funcoes.h"
#include "customers/BaixaParcelas.h"
#include "customers/ConsultaCredito.h"
#include "payment/LiquidacaoCreditoCliente.h"
#include "payment/SituacaoFinanceira.h"
#include "platform/db/Query.h"
#include "platform/report/Saida.h"
#include "printing/ReciboBaixa.h"
#include "tests/customers/ReceberFixture.h"
#include "tests/fixtures/FerramentasPdf.h"
#include "tests/printing/ComprovanteTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ReciboBaixaTest {

// The receipt of a settlement: the 40-column text (our component on
// "ELGINI9", Texto.txt for every other model) and the sheet receipt, over a
// receipt row and its documents as the settlement store writes them.

namespace {

const QString QUARENTA = QStringLiteral("Selecione Sim para imprimir no papel 40 colunas");
const QString MEIA = QStringLiteral("Imprimir em meia folha?");

class ReciboBaixa : public TesteEmModulo, public ComprovanteBase {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        receber::criarCenario(modulo());
        // A cancelled sale's instalment counts on no receipt.
        executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, dsCancelado) "
                                "values ('000103', 51, 'F', :e, 'S')"),
                 {{"e", receber::dia(2024, 1, 8)}});
        receber::criarParcela(modulo(), QStringLiteral("000103"), QStringLiteral("F"), 1, QStringLiteral("000103-1/1"), 40,
                              receber::dia(2024, 2, 1));
        executar(QStringLiteral("delete from Configuracao"));
        executar(QStringLiteral("insert into Configuracao (cdConfiguracao, nmEmpresa, dsCgc, dsInscricao, dsEndereco, "
                                "dsCidade, dsUf) values (1, 'KELV COMERCIO DE ALIMENTOS LTDA', '12345678000195', "
                                "'0321456', 'Rua da Aurora, 120', 'Recife', 'PE')"));
        executar(QStringLiteral("insert into Recibo (cdPessoa, dtEmissao, cdPessoa_1, vlValor) values (51, :dt, 7, 100)"),
                 {{"dt", receber::dia(2024, 3, 9)}});
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select max(idRecibo) as n from Recibo"));
        q.open();
        numero = QString::number(q.campo(QStringLiteral("n")).asInteger());
        q.close();
        const char* itens[][3] = {{"000100-1/3", "60", "2024-02-08"}, {"000100-2/3", "40", "2024-03-09"}};
        for (const auto& i : itens)
            executar(QStringLiteral("insert into IteRecibo (nrRecibo, dsLancamento, dsDocumento, vlpagamento, "
                                    "dtEmissao_Doc, dtVencimento_Doc, vlAcrescimo, vlDesconto) "
                                    "values (:n, '000100', :d, :v, :e, :ve, 0, 0)"),
                     {{"n", numero.toInt()},
                      {"d", QString::fromLatin1(i[0])},
                      {"v", QString::fromLatin1(i[1]).toDouble()},
                      {"e", receber::dia(2024, 1, 8)},
                      {"ve", QDateTime(QDate::fromString(QString::fromLatin1(i[2]), Qt::ISODate), QTime(0, 0))}});

        dados.numeroRecibo = numero;
        dados.codigoCliente = QStringLiteral("51");
        dados.textoCliente = QStringLiteral("ANA RECEBE | 51");
        dados.valorBaixa = Currency::deDouble(100);
        dados.dinheiro = Currency::deDouble(50);
        dados.pix = Currency::deDouble(30);
        dados.cartao = Currency::deDouble(20);
        dados.imprimeRestante = true;
        dados.dataBaixa = receber::HOJE;
        dados.observacao = QStringLiteral("Pago no balcão");
        dados.mensagemRestante = QStringLiteral("Quitado parcialmente. Documento: 000100- Resta :60,00");
    }

    // The receipt's own lines, as the shop's receipt reads them.
    QStringList linhasEsperadas() const {
        QStringList l = imp.montarCabecalho40Colunas().split(QLatin1Char('\n'));
        l.removeLast();
        l << QStringLiteral(" ") << QStringLiteral("RECIBO      n:  ") + numero + QStringLiteral("      Emissao: 09/03/2024")
          << QStringLiteral(" ") << valorPorExtenso(QStringLiteral("      100,00")) << QStringLiteral(" ") << QStringLiteral(" ")
          << QStringLiteral("Recebi(emos) de(a) ANA RECEBE") << QStringLiteral(" , a importancia liquida acima discriminada.")
          << QStringLiteral("Correspondente ao Recebimento de Titulo(s), para") << QStringLiteral("clareza firmo o presente.")
          << QStringLiteral(" ") << QStringLiteral("         FORMA DE PAGAMENTO: ")
          << QStringLiteral("       Dinheiro.........: 50,00") << QStringLiteral("       Cartao...........: 20,00")
          << QStringLiteral("              PIX: 30,00") << QStringLiteral(" ")
          << QStringLiteral("       SALDO DEVEDOR  R$  300,00") << QStringLiteral(" ")
          << QStringLiteral("LANCAMENTO  EMISSAO    DOCUMENTO    VALOR")
          << QStringLiteral("000100      08/01/2024 000100-1/3   60,00") << QStringLiteral("000100      08/01/2024 000100-2/3   40,00")
          << QStringLiteral(" ") << QStringLiteral("      Documento sem valor fiscal") << QStringLiteral(" ") << QStringLiteral(" ")
          << QStringLiteral(" ------------------------------------") << QStringLiteral("                RESPONSAVEL")
          << QStringLiteral(" ");
        return l;
    }

    QString numero;
    TDadosReciboBaixa dados;
};

}  // namespace

TEST_P(ReciboBaixa, LinhasEm40Colunas) {
    TReciboBaixa r(imp, modulo().conexao());
    const QStringList l = r.montarLinhas40(dados);
    EXPECT_EQ(l, linhasEsperadas());
    // The amount in words is the receipt amount's (settled + applied surcharge).
    dados.acrescimoAplicado = Currency::deDouble(1134.56);
    dados.imprimeRestante = false;
    const QStringList c = r.montarLinhas40(dados);
    EXPECT_TRUE(c.contains(valorPorExtenso(QStringLiteral("     1234,56"))));
    EXPECT_FALSE(c.join(QLatin1Char('|')).contains(QStringLiteral("SALDO DEVEDOR")));
}

// Every model but "ELGINI9" goes to Texto.txt and the print command; a
// missing Texto.txt is made, the receipt is not lost.
TEST_P(ReciboBaixa, TextoPeloComandoMesmoSemOArquivo) {
    for (bool existe : {true, false}) {
        comandos.clear();
        if (!existe) QFile::remove(pasta.filePath(QStringLiteral("Texto.txt")));
        principal.modeloImpressora = QStringLiteral("EPSON");
        VendorComprovante vendor;
        ui::RoteiroAtivo roteiro;
        responderPerguntas(roteiro, {{QUARENTA, ui::Resposta::Sim}});
        imprimirReciboDaBaixa(imp, modulo().conexao(), dados);
        QStringList esperado = linhasEsperadas();
        esperado << QString(41, QLatin1Char('-')) << QStringLiteral("           Usuario: 7-JOANA");
        for (int i = 0; i < 5; ++i) esperado << QStringLiteral(" ");
        EXPECT_EQ(lerTexto(), ansi(esperado.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))) << existe;
        EXPECT_EQ(comandos, QStringList{comandoEsperado()}) << existe;
        EXPECT_TRUE(vendor.chamadas().isEmpty());
    }
}

// The second copy: asked only where the installation wants it.
TEST_P(ReciboBaixa, SegundaViaSoQuandoAInstalacaoPede) {
    const QString SEGUNDA = QStringLiteral("Deseja imprimir a segunda via do recibo?");
    struct Caso {
        bool perguntar;
        ui::Resposta resposta;
        int impressoes;
    };
    for (const Caso& c : {Caso{false, ui::Resposta::Sim, 1}, Caso{true, ui::Resposta::Nao, 1},
                          Caso{true, ui::Resposta::Sim, 2}}) {
        comandos.clear();
        dados.perguntarSegundaVia = c.perguntar;
        ui::RoteiroAtivo roteiro;
        responderPerguntas(roteiro, {{QUARENTA, ui::Resposta::Sim}, {SEGUNDA, c.resposta}});
        imprimirReciboDaBaixa(imp, modulo().conexao(), dados);
        int perguntas = 0;
        for (const ui::Mensagem& m : roteiro.mostradas()) perguntas += m.texto == SEGUNDA;
        EXPECT_EQ(perguntas, c.perguntar ? 1 : 0);
        EXPECT_EQ(comandos.size(), c.impressoes) << c.perguntar;
    }
}

// "ELGINI9": the bytes on a network printer, the header once (tagged), the
// amount line, the operator and the cut.
TEST_P(ReciboBaixa, ElginPelaRedeByteAByte) {
    principal.modeloImpressora = QStringLiteral("ELGINI9");
    ImpressoraTcp tcp;
    naImpressoraTcp(tcp);
    ui::RoteiroAtivo roteiro;
    responderPerguntas(roteiro, {{QUARENTA, ui::Resposta::Sim}});
    imprimirReciboDaBaixa(imp, modulo().conexao(), dados);
    QString texto = cabecalhoElginTeste() + QStringLiteral("\n<n><ce>RECIBO      n:  ") + numero +
                    QStringLiteral("      Emissao: 09/03/2024</ce></n>\n\n<ce>09/03/2024 14:05:06</ce>\n\n") +
                    montarLinhaComValor(47, QStringLiteral("VALOR  R$"), QStringLiteral("100,00")) + QStringLiteral("\n\n");
    const QStringList linhas = linhasEsperadas();
    for (int i = 8; i < linhas.size(); ++i) texto += linhas.at(i) + QLatin1Char('\n');
    texto += QStringLiteral("</linha_simples>\n") + centralizarTexto(48, QStringLiteral("Usuario: 7-JOANA")) +
             QStringLiteral("\n\n\n\n\n</corte_parcial></zera>");
    EXPECT_EQ(texto.count(QStringLiteral("KELV COMERCIO DE ALIMENTOS LTDA")), 1);
    EXPECT_EQ(texto.count(QStringLiteral("RECIBO      n:")), 1);
    EXPECT_EQ(X(tcp.recebido()), X(bytesDoComponente({texto})));
    EXPECT_FALSE(impressora.Ativo());
    EXPECT_TRUE(comandos.isEmpty());
}

// The customer's name as the settlement form hands it (its text up to the
// "|"), or a document number, holding the component's tag words: on the
// network printer they print as written (no cut, drawer or font change).
// The printer gets the bytes of the same receipt with a plain text in its
// place, the text's own letters instead of the plain one's.
TEST_P(ReciboBaixa, NomeEDocumentoComPalavrasDeTagSaemComoEscritos) {
    principal.modeloImpressora = QStringLiteral("ELGINI9");
    const auto impresso = [this](const QString& nome, const QString& documento) {
        dados.textoCliente = nome + QStringLiteral(" | 51");
        executar(QStringLiteral("update IteRecibo set dsDocumento = :d where nrRecibo = :n and dsDocumento = '000100-2/3'"),
                 {{"d", documento}, {"n", numero.toInt()}});
        ImpressoraTcp tcp;
        naImpressoraTcp(tcp);
        ui::RoteiroAtivo roteiro;
        responderPerguntas(roteiro, {{QUARENTA, ui::Resposta::Sim}});
        imprimirReciboDaBaixa(imp, modulo().conexao(), dados);
        executar(QStringLiteral("update IteRecibo set dsDocumento = '000100-2/3' where nrRecibo = :n and dsDocumento = :d"),
                 {{"d", documento}, {"n", numero.toInt()}});
        return tcp.recebido();
    };
    const QString nome = QStringLiteral("ANA </corte_total><e>X</e>");
    const QString documento = QStringLiteral("<c>1</zera>");
    const QString lisoN(nome.size(), QLatin1Char('Z'));
    const QString lisoD(documento.size(), QLatin1Char('W'));
    QByteArray esperado = impresso(lisoN, lisoD);
    ASSERT_TRUE(esperado.contains(ansi(lisoN)) && esperado.contains(ansi(lisoD)));
    esperado.replace(ansi(lisoN), ansi(nome)).replace(ansi(lisoD), ansi(documento));
    EXPECT_EQ(X(impresso(nome, documento)), X(esperado));
}

// Both receipts show one balance: open instalments of launches neither
// cancelled, nor of an agreement, nor credit.
TEST_P(ReciboBaixa, MesmoSaldoNosDoisRecibos) {
    TReciboBaixa r(imp, modulo().conexao());
    EXPECT_EQ(r.saldoDevedor(QStringLiteral("51")), Currency::deDouble(300));
    const rel::Documento a4 = r.montarReciboA4(dados, false);
    EXPECT_EQ(a4.textos(QStringLiteral("QrlRestante")), QStringList{QStringLiteral("Saldo devedor total de: R$ 300,00")});
    EXPECT_TRUE(r.montarLinhas40(dados).contains(QStringLiteral("       SALDO DEVEDOR  R$  300,00")));
    executar(QStringLiteral("update Parcela set dtPagamento = :d where cdPessoa = 51"), {{"d", receber::dia(2024, 3, 9)}});
    EXPECT_EQ(r.saldoDevedor(QStringLiteral("51")), Currency());
}

// Another program writes 'N' (any case, padded) for a launch that is not
// cancelled, ours leaves it NULL: the settlement's list, the receipt's balance,
// the financial look-up, the sale's credit check and the store credit count
// the same instalments either way; only 'S' is cancelled.
TEST_P(ReciboBaixa, MarcaDeNaoCanceladoDeOutroPrograma) {
    db::Conexao& c = modulo().conexao();
    // A sale the settlement receives, and sales refused to a customer in arrears.
    executar(QStringLiteral("insert into TpLancto (cdTipo, dsModelo, dsStatus) values (91, '55', 'C')"));
    executar(QStringLiteral("update Lancto set cdTipo = 91 where dsLancamento = '000100'"));
    executar(QStringLiteral("update Configuracao set dsbloqatrazo = 'S', dsbloqlimite = 'N', dschequedev = 'N', "
                            "CAMPO_16 = 0"));
    auto figuras = [&] {
        TReciboBaixa r(imp, c);
        const TListaCredito limite = listarCredito(c, 51, OpcaoCredito::LimiteCredito, receber::HOJE, 0);
        TSituacaoFinanceira situacao(c);
        TVerificacaoFinanceira v;
        v.valorAFaturar = Currency::deDouble(10);
        v.cdPessoa = 51;
        v.dataServidor = receber::HOJE;
        v.diasBloqueio = 0;
        situacao.semRestricoes(v);
        db::Query q(c);
        q.setSQL(TLiquidacaoCreditoCliente::sqlConsultaCredito(c.motor(), QLatin1Char('C')));
        q.param(QStringLiteral("PESSOA"), 51);
        q.open();
        const Currency credito = q.campo(QStringLiteral("SALDO")).asCurrency();
        q.close();
        const TTotaisPeriodo t = calcularTotaisPeriodo(c, 51, 3, receber::HOJE, 0);
        const TFigurasFinanceiras& f = situacao.figuras();
        return QStringList{
            QStringLiteral("baixa %1 parcela(s)").arg(lerParcelasAbertas(c, 51, QString(), false).size()),
            QStringLiteral("recibo ") + r.saldoDevedor(QStringLiteral("51")).formatar(2),
            QStringLiteral("consulta %1 linha(s)").arg(limite.linhas.size()),
            QStringLiteral("compras %1, a receber ").arg(t.quantidadeCompras) + t.receber.formatar(2),
            QStringLiteral("liberação: a vencer ") + f.aVencer.formatar(2) + QStringLiteral(", em atraso ") +
                f.emAtraso.formatar(2),
            QStringLiteral("crédito ") + credito.formatar(2)};
    };
    // The sale 000100 owes 300,00 (200,00 overdue), the credit 000102 holds 50,00.
    const QStringList vivo{QStringLiteral("baixa 3 parcela(s)"), QStringLiteral("recibo 300,00"),
                           QStringLiteral("consulta 3 linha(s)"), QStringLiteral("compras 2, a receber 300,00"),
                           QStringLiteral("liberação: a vencer 300,00, em atraso 200,00"),
                           QStringLiteral("crédito 50,00")};
    const struct {
        const char* marca;  // null: NULL
        QStringList esperado;
    } casos[] = {
        {nullptr, vivo},
        {"N", vivo},
        {"n ", vivo},
        {"S", {QStringLiteral("baixa 0 parcela(s)"), QStringLiteral("recibo 0,00"), QStringLiteral("consulta 0 linha(s)"),
               QStringLiteral("compras 1, a receber 0,00"), QStringLiteral("liberação: a vencer 0,00, em atraso 0,00"),
               QStringLiteral("crédito 0,00")}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.marca ? caso.marca : "NULL");
        executar(QStringLiteral("update Lancto set dsCancelado = :m where dsLancamento in ('000100', '000102')"),
                 {{"m", caso.marca ? QVariant(QString::fromLatin1(caso.marca)) : QVariant(QMetaType(QMetaType::QString))}});
        const QStringList f = figuras();
        EXPECT_EQ(f, caso.esperado) << f.join(QStringLiteral(" | ")).toStdString();
    }
}

// An open instalment written by another program with a part left NULL
// (surcharge, discount or amortised) is owed as the settlement reads it (a
// NULL part counts as zero): both receipts count it in the balance, never
// leave it out.
TEST_P(ReciboBaixa, ParteNulaDaParcelaContaComoZeroNoSaldo) {
    receber::criarLancamento(modulo(), QStringLiteral("000104"), QStringLiteral("F"), receber::dia(2024, 1, 8));
    for (const char* coluna : {"vlAcrescimo", "vlDesconto", "vlAmortizado"}) {
        SCOPED_TRACE(coluna);
        executar(QStringLiteral("delete from Parcela where dsLancamento = '000104'"));
        executar(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, nrParcelas, "
                                "vlValor, dtVencimento, vlAmortizado, vlAcrescimo, vlDesconto) values ('000104', 51, "
                                "'F', '000104-1/1', 1, 25.5, :dt, 0, 0, 0)"),
                 {{"dt", receber::dia(2024, 5, 2)}});
        executar(QStringLiteral("update Parcela set %1 = NULL where dsLancamento = '000104'").arg(QLatin1String(coluna)));
        TReciboBaixa r(imp, modulo().conexao());
        EXPECT_EQ(r.saldoDevedor(QStringLiteral("51")), *Currency::deTexto(u"325.5"));
        const rel::Documento a4 = r.montarReciboA4(dados, false);
        EXPECT_EQ(a4.textos(QStringLiteral("QrlRestante")),
                  QStringList{QStringLiteral("Saldo devedor total de: R$ 325,50")});
        EXPECT_TRUE(r.montarLinhas40(dados).contains(QStringLiteral("       SALDO DEVEDOR  R$  325,50")));
    }
}

// The customer's credit (launch 000102, 50,00) whose status another program
// wrote 'y' or 'Y ' is no debt: the balance owed on both receipts stays
// 300,00 (350,00 before, with 'y').
TEST_P(ReciboBaixa, CreditoComStatusDeOutroProgramaNaoEhDivida) {
    for (const char* status : {"Y", "y", "Y "}) {
        SCOPED_TRACE(status);
        for (const char* tabela : {"Lancto", "Parcela"})
            executar(QStringLiteral("update %1 set dsStatus = :s where dsLancamento = '000102'").arg(QLatin1String(tabela)),
                     {{"s", QString::fromLatin1(status)}});
        TReciboBaixa r(imp, modulo().conexao());
        EXPECT_EQ(r.saldoDevedor(QStringLiteral("51")).formatar(2), QStringLiteral("300,00"));
        EXPECT_EQ(r.montarReciboA4(dados, false).textos(QStringLiteral("QrlRestante")),
                  QStringList{QStringLiteral("Saldo devedor total de: R$ 300,00")});
        EXPECT_TRUE(r.montarLinhas40(dados).contains(QStringLiteral("       SALDO DEVEDOR  R$  300,00")));
    }
}

// Balances another program left beyond the cent: the balance owed on both
// receipts is the sum of what each instalment is owed at the cent (what the
// settlement shows and charges), halves away from zero on either sign, not
// the exact sum rounded once.
TEST_P(ReciboBaixa, SaldoDevedorSomaOsSaldosNoCentavo) {
    struct Caso {
        const char* nome;
        const char* primeira;
        const char* segunda;
        const char* esperado;
    } casos[] = {
        {"duas metades de centavo", "100.005", "100.005", "300,02"},   // exact 300,01
        {"dois restos abaixo da metade", "100.004", "100.004", "300,00"},  // exact 300,008
        {"saldo negativo de meio centavo", "100", "-0.005", "199,99"},      // exact 199,995
        {"saldo negativo de um centavo e meio", "100", "-0.015", "199,98"},  // exact 199,985
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (const auto& [documento, valor] : {std::pair{"000100-1/3", caso.primeira}, std::pair{"000100-2/3", caso.segunda}}) {
            db::Query q(modulo().conexao());
            q.setSQL(QStringLiteral("update Parcela set vlValor = :v where dsDocumento = :d"));
            q.param(QStringLiteral("v"), *Currency::deTexto(QString::fromLatin1(valor)));
            q.param(QStringLiteral("d"), QString::fromLatin1(documento));
            q.execSQL();
        }
        TReciboBaixa r(imp, modulo().conexao());
        const QString esperado = QString::fromLatin1(caso.esperado);
        EXPECT_EQ(r.saldoDevedor(QStringLiteral("51")).formatar(2), esperado);
        EXPECT_EQ(r.montarReciboA4(dados, false).textos(QStringLiteral("QrlRestante")),
                  QStringList{QStringLiteral("Saldo devedor total de: R$ ") + esperado});
        EXPECT_TRUE(r.montarLinhas40(dados).contains(QStringLiteral("       SALDO DEVEDOR  R$  ") + esperado))
            << r.montarLinhas40(dados).join(QLatin1Char('|')).toStdString();
    }
}

// The remaining-balance line by the settlement's surcharge and discount.
TEST_P(ReciboBaixa, LinhaDoRestanteNoA4) {
    struct Caso {
        bool restante, desconto;
        double acrescimo;
        const char* esperado;
    };
    const Caso casos[] = {
        {false, false, 0, ""},
        {false, true, 0, "Desconto de  R$ 15,00"},
        {false, false, 3, "Acréscimo de  R$ 3,00"},
        {true, true, 0, "Saldo devedor total de: R$ 300,00 Desconto na baixa de R$ 15,00"},
        {true, false, 3, "Acréscimo de  R$ 3,00"},
    };
    TReciboBaixa r(imp, modulo().conexao());
    for (const Caso& c : casos) {
        dados.imprimeRestante = c.restante;
        dados.modoDesconto = c.desconto;
        dados.totalSelecao = Currency::deDouble(150);
        dados.valorSelecao = Currency::deDouble(135);
        dados.acrescimoAplicado = Currency::deDouble(c.acrescimo);
        const rel::Documento a4 = r.montarReciboA4(dados, true);
        const QStringList t = a4.textos(QStringLiteral("QrlRestante"));
        EXPECT_EQ(t.value(0), QString::fromUtf8(c.esperado)) << c.esperado;
    }
}

// The sheet receipt read back from its PDF: texts, page heights, and no
// word drawn over another.
TEST_P(ReciboBaixa, A4PeloPdf) {
    QTemporaryDir saidaPdf;
    rel::SaidaEmPdf saida(saidaPdf.path());
    rel::Saida* anterior = rel::definirSaida(&saida);
    principal.modeloImpressora = QStringLiteral("ECFBEMATECH");   // no 40-column question
    dados.textoCliente = QStringLiteral("ANA RECEBE | 51");
    dados.chequePrazo = Currency::deDouble(12.34);
    dados.boleto = Currency::deDouble(7);
    dados.deposito = Currency::deDouble(8);
    dados.transferencia = Currency::deDouble(9);
    dados.credito = Currency::deDouble(10);
    dados.chequeVista = Currency::deDouble(11);
    dados.valorBaixa = Currency::deDouble(157.34);
    dados.modoDesconto = true;
    dados.totalSelecao = Currency::deDouble(150);
    dados.valorSelecao = Currency::deDouble(135);
    dados.observacao = QString(150, QLatin1Char('o'));
    {
        ui::RoteiroAtivo roteiro;
        responderPerguntas(roteiro, {{MEIA, ui::Resposta::Sim}});
        imprimirReciboDaBaixa(imp, modulo().conexao(), dados);
        EXPECT_EQ(roteiro.mostradas().size(), 1u);
    }
    {
        ui::RoteiroAtivo roteiro;
        responderPerguntas(roteiro, {{MEIA, ui::Resposta::Nao}});
        imprimirReciboDaBaixa(imp, modulo().conexao(), dados);
    }
    rel::definirSaida(anterior);
    ASSERT_EQ(saida.arquivos.size(), 2);
    QString erro;
    EXPECT_NEAR(pdf::info(saida.arquivos.at(0), &erro).tamanhoMm.height(), 140, 0.5) << erro.toStdString();
    EXPECT_NEAR(pdf::info(saida.arquivos.at(1), &erro).tamanhoMm.height(), 297, 0.5);
    const QString t = pdf::texto(saida.arquivos.at(1), true, &erro);
    for (const QString& frase : QStringList{
             QStringLiteral("RECIBO"), QStringLiteral("Nº ") + numero, QStringLiteral("157,34"),
             valorPorExtenso(QStringLiteral("      157,34")),
             QStringLiteral("Recebi(emos) de(a) 51 - ANA RECEBE , a importância líquida acima discriminada."),
             QStringLiteral("000100 000100-1/3 0,00 0,00 60,00 08/01/2024 08/02/2024"),
             QStringLiteral("000100 000100-2/3 0,00 0,00 40,00 08/01/2024 09/03/2024"),
             QStringLiteral("Saldo devedor total de: R$ 300,00 Desconto na baixa de R$ 15,00"),
             QStringLiteral("Quitado parcialmente. Documento: 000100- Resta :60,00"),
             QStringLiteral("Recife, 09/03/2024"), QStringLiteral("## DOCUMENTO SEM VALOR FISCAL##")})
        EXPECT_TRUE(pdf::temFrase(t, frase)) << frase.toStdString() << "\n" << t.toStdString();
    const QString formas = pdf::palavras(t).join(QLatin1Char(' '));
    EXPECT_TRUE(formas.contains(QStringLiteral(
        "Forma de pagamento: Dinheiro: R$ 50,00 Boleto: R$ 7,00 Cheque a Vista: R$ 11,00 Cheque a Prazo: R$ 12,34 "
        "Depósito: R$ 8,00 Transf: R$ 9,00 PIX: R$ 30,00 Crédito: R$ 10,00 Cartão: R$ 20,00")))
        << formas.toStdString();
    for (int arquivo = 0; arquivo < 2; ++arquivo) {
        const QList<pdf::Palavra> p = pdf::palavrasComPosicao(saida.arquivos.at(arquivo), 1, &erro);
        ASSERT_FALSE(p.isEmpty()) << erro.toStdString();
        for (int i = 0; i < p.size(); ++i)
            for (int j = i + 1; j < p.size(); ++j)
                EXPECT_FALSE(p[i].caixa.adjusted(0.5, 0.5, -0.5, -0.5).intersects(p[j].caixa.adjusted(0.5, 0.5, -0.5, -0.5)))
                    << p[i].texto.toStdString() << " / " << p[j].texto.toStdString();
    }
}

// Half cents through every figure of both layouts: the receipt's rows at four
// places (another program's), on both signs and past a thousand, and the
// settlement's own figures. Each is rounded once to the cent, halves away
// from zero, the same in the 40-column lines and on the sheet; the amount in
// words is the printed amount's.
TEST_P(ReciboBaixa, EmpatesEmCadaValorDosDoisLeiautes) {
    const struct {
        const char* documento;
        const char* pagamento;
        const char* acrescimo;
        const char* desconto;
        const char* em40;     // the amount in the 40-column line
        const char* noA4[3];  // amount, surcharge, discount on the sheet
    } linhas[] = {
        {"000100-1/3", "21.155", "0.125", "0.005", "21,16", {"21,16", "0,13", "0,01"}},
        {"000100-2/3", "-0.005", "-0.125", "-0.015", "-0,01", {"-0,01", "-0,13", "-0,02"}},
        {"000100-3/3", "1234.565", "0", "0.0049", "1.234,57", {"1.234,57", "0,00", "0,00"}},
    };
    executar(QStringLiteral("delete from IteRecibo"));
    for (const auto& l : linhas) {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("insert into IteRecibo (nrRecibo, dsLancamento, dsDocumento, vlpagamento, dtEmissao_Doc, "
                                "vlAcrescimo, vlDesconto) values (:n, '000100', :d, :v, :e, :a, :ds)"));
        q.param(QStringLiteral("n"), numero.toInt());
        q.param(QStringLiteral("d"), QString::fromLatin1(l.documento));
        q.param(QStringLiteral("v"), *Currency::deTexto(QString::fromLatin1(l.pagamento)));
        q.param(QStringLiteral("e"), receber::dia(2024, 1, 8));
        q.param(QStringLiteral("a"), *Currency::deTexto(QString::fromLatin1(l.acrescimo)));
        q.param(QStringLiteral("ds"), *Currency::deTexto(QString::fromLatin1(l.desconto)));
        q.execSQL();
    }
    dados.valorBaixa = *Currency::deTexto(QStringLiteral("1255.705"));
    dados.acrescimoAplicado = *Currency::deTexto(QStringLiteral("0.005"));   // 1255,71 in all
    dados.dinheiro = *Currency::deTexto(QStringLiteral("1255.695"));
    dados.cartao = *Currency::deTexto(QStringLiteral("0.015"));
    dados.pix = Currency();
    dados.imprimeRestante = false;
    dados.modoDesconto = false;

    TReciboBaixa r(imp, modulo().conexao());
    const QStringList l40 = r.montarLinhas40(dados);
    const QString juntas = l40.join(QLatin1Char('|'));
    for (const auto& l : linhas)
        EXPECT_TRUE(l40.contains(QStringLiteral("000100      08/01/2024 ") +
                                 QString::fromLatin1(l.documento).leftJustified(13, QLatin1Char(' ')) +
                                 QString::fromLatin1(l.em40)))
            << l.documento << "\n" << juntas.toStdString();
    EXPECT_TRUE(l40.contains(valorPorExtenso(QStringLiteral("     1255,71")))) << juntas.toStdString();
    EXPECT_TRUE(l40.contains(centralizarTexto(40, QStringLiteral("Dinheiro.........: 1255,70")))) << juntas.toStdString();
    EXPECT_TRUE(l40.contains(centralizarTexto(40, QStringLiteral("Cartao...........: 0,02")))) << juntas.toStdString();

    const rel::Documento a4 = r.montarReciboA4(dados, false);
    const QStringList pagamentos = a4.textos(QStringLiteral("QREvlPagamento"));
    const QStringList acrescimos = a4.textos(QStringLiteral("QREvlAcrescimo"));
    const QStringList descontos = a4.textos(QStringLiteral("QREvlDesconto"));
    ASSERT_EQ(pagamentos.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(linhas[i].documento);
        EXPECT_EQ(pagamentos.value(i).toStdString(), linhas[i].noA4[0]);
        EXPECT_EQ(acrescimos.value(i).toStdString(), linhas[i].noA4[1]);
        EXPECT_EQ(descontos.value(i).toStdString(), linhas[i].noA4[2]);
    }
    EXPECT_EQ(a4.textos(QStringLiteral("QRLblValor")), QStringList{QStringLiteral("1255,71")});
    EXPECT_EQ(a4.textos(QStringLiteral("QREExtenso")), QStringList{valorPorExtenso(QStringLiteral("     1255,71"))});
    EXPECT_EQ(a4.textos(QStringLiteral("QrlForma")),
              QStringList{QStringLiteral("Forma de pagamento:  Dinheiro: R$ 1255,70 Cartão: R$ 0,02")});
    EXPECT_EQ(a4.textos(QStringLiteral("QrlRestante")), QStringList{QStringLiteral("Acréscimo de  R$ 0,01")});
}

// The payer's name on the sheet by the rule of every printed name: a
// company's corporate name (its flag in any case, blanks ignored) when it
// has one, otherwise the person's name.
TEST_P(ReciboBaixa, NomeDoPagadorPelaRegraDoNomeImpresso) {
    const struct {
        const char* caso;
        const char* existir;
        const char* razao;
        const char* esperado;
    } casos[] = {
        {"pessoa física", "F", nullptr, "51 - ANA RECEBE"},
        {"empresa", "J", "ANA RECEBE COMERCIO LTDA", "51 - ANA RECEBE COMERCIO LTDA"},
        {"empresa em minúscula e com brancos", "j ", "ANA RECEBE COMERCIO LTDA", "51 - ANA RECEBE COMERCIO LTDA"},
        {"empresa de razão vazia", "J", "", "51 - ANA RECEBE"},
    };
    TReciboBaixa r(imp, modulo().conexao());
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executar(QStringLiteral("delete from P_Juridica where cdPessoa = 51"));
        if (c.razao)
            executar(QStringLiteral("insert into P_Juridica (cdPessoa, CGC, nmRazao) values (51, '11222333000181', :r)"),
                     {{"r", QString::fromLatin1(c.razao)}});
        executar(QStringLiteral("update Pessoa set Existir = :e where cdPessoa = 51"), {{"e", QString::fromLatin1(c.existir)}});
        const QStringList t = r.montarReciboA4(dados, false).textos(QStringLiteral("QRETexto"));
        ASSERT_EQ(t.size(), 1);
        EXPECT_TRUE(t.first().startsWith(QStringLiteral("Recebi(emos) de(a) ") + QString::fromLatin1(c.esperado) +
                                         QStringLiteral(" , a importância")))
            << t.first().toStdString();
    }
}

// The settlement receipt lists its documents in the order of the payment
// receipt, on every engine: by launch, then by instalment number ("-2/12"
// before "-10/12"), whatever order the rows were written or touched in, and
// two equal lines both. Before, the lines came in the engine's own order
// (as written on SQLite; on PostgreSQL a row another program updated went
// last).
TEST_P(ReciboBaixa, DocumentosNaOrdemDoLancamentoEDaParcela) {
    executar(QStringLiteral("delete from IteRecibo"));
    const char* linhas[][3] = {{"000100", "000100-10/12", "10"}, {"000100", "000100-2/12", "2"},
                               {"000099", "000099-1/1", "99"},   {"000101", "000101-1/1", "5"},
                               {"000101", "000101-1/1", "5"}};
    for (const auto& l : linhas)
        executar(QStringLiteral("insert into IteRecibo (nrRecibo, dsLancamento, dsDocumento, vlpagamento, dtEmissao_Doc, "
                                "vlAcrescimo, vlDesconto) values (:n, :l, :d, :v, :e, 0, 0)"),
                 {{"n", numero.toInt()},
                  {"l", QString::fromLatin1(l[0])},
                  {"d", QString::fromLatin1(l[1])},
                  {"v", QString::fromLatin1(l[2]).toInt()},
                  {"e", receber::dia(2024, 1, 8)}});
    executar(QStringLiteral("update IteRecibo set vlDesconto = 0 where dsDocumento = '000099-1/1'"));
    TReciboBaixa r(imp, modulo().conexao());
    QStringList lidas;
    for (const TDocumentoReciboBaixa& d : r.lerDocumentos(numero))
        lidas << d.documento + QLatin1Char('|') + d.pagamento.formatar(2);
    EXPECT_EQ(lidas, (QStringList{QStringLiteral("000099-1/1|99,00"), QStringLiteral("000100-2/12|2,00"),
                                  QStringLiteral("000100-10/12|10,00"), QStringLiteral("000101-1/1|5,00"),
                                  QStringLiteral("000101-1/1|5,00")}));
}

INSTANCIAR_EM_CADA_BANCO(ReciboBaixa);

} // namespace arquivo_ReciboBaixaTest
