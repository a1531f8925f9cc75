#include <gtest/gtest.h>

#include "printing/ComprovanteCaixa.h"
#include "tests/fixtures/EmpatesDecimais.h"
#include "tests/printing/ComprovanteTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ComprovanteCaixaTest {

// Receipts of the till's cash operations: each model's copies and
// questions, the A4 way, and the port closed after every receipt.

namespace {

const QString SANGRIA = QStringLiteral("SANGRIA DE CAIXA EM DINHEIRO Turno: 1");
const QString SUPRIMENTO = QStringLiteral("SUPRIMENTO DE CAIXA Turno: 2");
const QString ABERTURA = QStringLiteral("ABERTURA DE CAIXA Turno: 1");
// A rule across all 48 columns. The first copy in Texto.txt is narrower and has a rule of its own,
// 42 dashes and 6 spaces.
const QString D48(48, QLatin1Char('-'));
// "Valor R$" and 150,00 ending at column 47.
const QString V47 = QStringLiteral("Valor R$") + QString(33, QLatin1Char(' ')) + QStringLiteral("150,00");

// Built from the raw scaled integer, so no double takes part: 150 times the scale is the amount
// the receipts print as 150,00.
const Currency CENTO_E_CINQUENTA = Currency::deBruto(150 * Currency::ESCALA);

// The scripted answers are tied to these question texts, so a change of wording in the receipt has
// to be made here too.
const QString QUARENTA = QStringLiteral("Selecione Sim para impressão na impressora de 40 colunas");
const QString GERENCIA = QStringLiteral("Deseja imprimir a via da gerencia?");

class ComprovanteCaixa : public ::testing::Test, public ComprovanteBase {
protected:
    // Built once per test, before the body runs. The tests change principal and imp afterwards and
    // expect the next receipt to follow the new values.
    TComprovanteCaixa comprovante{imp};

    // Fixes the label, the number 000123 and the amount 150,00, which the expected texts below
    // have written into them. Only the title and the justification vary from test to test.
    void imprimir(const QString& titulo, const QString& justificativa) {
        comprovante.impressaoSuprimSangriaAbertura(titulo, QStringLiteral("Valor"), justificativa,
                                                   QStringLiteral("000123"), CENTO_E_CINQUENTA);
    }
    // Lists the boxes in the order they came up. Questions count as boxes too, so a list holding
    // just GERENCIA means one question and no error.
    static QStringList textos(const ui::RoteiroAtivo& roteiro) {
        QStringList r;
        for (const ui::Mensagem& m : roteiro.mostradas()) r << m.texto;
        return r;
    }
};

// The complete tagged text of one Epson copy, with the withdrawal's title built in. An empty
// justification drops its whole line, label included, whereas the component's supply text keeps
// the label.
QString epson(const QString& via, const QString& justificativa) {
    return cabecalhoDarumaTeste() + QStringLiteral("\n<b><ce>") + SANGRIA + QStringLiteral("</ce></b>\n<b><ce>") + via +
           QStringLiteral("</ce></b>\n\n<ce>Numero: 000123   09/03/2024 14:05:06</ce>\n\n") + V47 + QStringLiteral("\n") +
           (justificativa.isEmpty() ? QString() : QStringLiteral("Justificativa: ") + justificativa + QStringLiteral("\n")) +
           QStringLiteral("\n") + D48 + QStringLiteral("\n<ce>Usuario: 7-JOANA</ce>\n<gui></gui>");
}

// The Daruma copy has no newline of its own: the lines are parted by the l and sl tags. The space
// put before V47 moves the end of the amount from column 47 to column 48.
QString daruma(const QString& via) {
    return QStringLiteral("<sn>1</sn>") + cabecalhoDarumaTeste() + QStringLiteral("<b><ce>") + SANGRIA +
           QStringLiteral("</ce></b><sl>02</sl><b><ce>") + via +
           QStringLiteral("</ce></b><sl>02</sl><ce>Numero: 000123   09/03/2024 14:05:06</ce><sl>02</sl> ") + V47 +
           QStringLiteral("<l></l>Justificativa: Troco excedente<sl>02</sl>") + D48 +
           QStringLiteral("<l></l><ce>Usuario: 7-JOANA</ce><l></l><sl>4</sl><gui></gui>");
}

// The two component copies differ in more than their heading. The till's copy has a blank line
// before and after the amount and ends with the total cut; the manager's has neither blank line
// and ends with the partial cut. comJustificativa acts on the till's copy alone.
QString elgin(const QString& titulo, bool gerencia, const QString& justificativa, bool comJustificativa = true) {
    const QString inicio = cabecalhoElginTeste() + QStringLiteral("\n<CE> ") + titulo + QStringLiteral(" </CE>\n");
    const QString numero = QStringLiteral("<CE> Numero: 000123   09/03/2024 14:05:06 </CE>\n");
    const QString J = QStringLiteral("Justificativa: ") + justificativa + QStringLiteral("\n");
    const QString fim = QStringLiteral("</linha_simples>Usuario: 7-JOANA\n\n\n\n\n");
    if (gerencia)
        return inicio + QStringLiteral("<CE> Via da gerencia </CE>\n") + numero + V47 + QStringLiteral("\n") + J + fim +
               QStringLiteral(" </corte_parcial></zera>");
    return inicio + QStringLiteral("<CE> Via do caixa </CE>\n") + numero + QStringLiteral("\n") + V47 +
           QStringLiteral("\n\n") + (comJustificativa ? J : QString()) + fim + QStringLiteral("</zera> </corte_total>");
}

}  // namespace

// The till's copy is expected with either answer, and a Sim adds a second print equal to the first
// but for its heading. The vendor record and the script are created inside the loop, so the calls
// of one round are not counted in the next.
TEST_F(ComprovanteCaixa, SangriaNaEpsonViaDaGerenciaSoComSim) {
    principal.modeloImpressora = QStringLiteral("EPSON");
    for (const ui::Resposta resposta : {ui::Resposta::Nao, ui::Resposta::Sim}) {
        VendorComprovante vendor;
        ui::RoteiroAtivo roteiro;
        responderPerguntas(roteiro, {{QUARENTA, ui::Resposta::Sim}, {GERENCIA, resposta}});
        imprimir(SANGRIA, QStringLiteral("Troco excedente"));
        QStringList esperado{QStringLiteral("ImprimeTextoTag(") + epson(QStringLiteral("Via do caixa"),
                                                                         QStringLiteral("Troco excedente")) +
                             QLatin1Char(')')};
        if (resposta == ui::Resposta::Sim)
            esperado << QStringLiteral("ImprimeTextoTag(") +
                            epson(QStringLiteral("Via da gerencia"), QStringLiteral("Troco excedente")) +
                            QLatin1Char(')');
        EXPECT_EQ(vendor.de(QStringLiteral("ImprimeTextoTag")), esperado);
        // The first text is taken from the script itself, so this checks that two boxes came up
        // and that the second was the manager's question, whichever way it was answered.
        EXPECT_EQ(textos(roteiro), (QStringList{roteiro.mostradas()[0].texto, GERENCIA}));
        // The port is opened before and closed after the receipt.
        EXPECT_EQ(vendor.chamadas().last(), QStringLiteral("Epson.FechaPorta()"));
    }
}

TEST_F(ComprovanteCaixa, SuprimentoSemJustificativaNemViaDaGerencia) {
    principal.modeloImpressora = QStringLiteral("EPSON");
    VendorComprovante vendor;
    ui::RoteiroAtivo roteiro;
    // The manager's question has a Sim waiting although it must not be asked. If the supply did
    // ask it, a second copy would print and both counts below would fail.
    responderPerguntas(roteiro, {{QUARENTA, ui::Resposta::Sim}, {GERENCIA, ui::Resposta::Sim}});
    comprovante.impressaoSuprimSangriaAbertura(SUPRIMENTO, QStringLiteral("Valor"), QString(), QStringLiteral("000123"),
                                               CENTO_E_CINQUENTA);
    const QStringList impressos = vendor.de(QStringLiteral("ImprimeTextoTag"));
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_FALSE(impressos[0].contains(QStringLiteral("Justificativa")));
    EXPECT_TRUE(impressos[0].contains(QStringLiteral("<b><ce>") + SUPRIMENTO + QStringLiteral("</ce></b>")));
    EXPECT_EQ(roteiro.mostradas().size(), 1u);   // only the 40-column question
}

// The manager's question gets no answer in the script because this model prints both copies
// unasked. The one box counted at the end is the 40-column question.
TEST_F(ComprovanteCaixa, SangriaNaDarumaImprimeAsDuasViasSemPerguntar) {
    principal.modeloImpressora = QStringLiteral("DARUMA");
    VendorComprovante vendor;
    ui::RoteiroAtivo roteiro;
    responderPerguntas(roteiro, {{QUARENTA, ui::Resposta::Sim}});
    imprimir(SANGRIA, QStringLiteral("Troco excedente"));
    EXPECT_EQ(vendor.de(QStringLiteral("iImprimirTexto_DUAL_DarumaFramework")),
              (QStringList{QStringLiteral("iImprimirTexto_DUAL_DarumaFramework(") + daruma(QStringLiteral("Via do caixa")) +
                               QStringLiteral(", 0)"),
                           QStringLiteral("iImprimirTexto_DUAL_DarumaFramework(") +
                               daruma(QStringLiteral("Via da gerencia")) + QStringLiteral(", 0)")}));
    EXPECT_EQ(roteiro.mostradas().size(), 1u);
}

TEST_F(ComprovanteCaixa, DarumaMostraSoOResultadoDaUltimaVia) {
    principal.modeloImpressora = QStringLiteral("DARUMA");
    VendorComprovante vendor;
    ui::RoteiroAtivo roteiro;
    responderPerguntas(roteiro, {{QUARENTA, ui::Resposta::Sim}});
    // Both copies fail with -5: one box, for the last.
    vendor.registro.respostas[QStringLiteral("iImprimirTexto_DUAL_DarumaFramework")] = -5;
    imprimir(SANGRIA, QStringLiteral("Troco excedente"));
    EXPECT_EQ(vendor.de(QStringLiteral("iImprimirTexto_DUAL_DarumaFramework")).size(), 2);
    // Entry 0 is the 40-column question and entry 1 the error, so two failed copies with the same
    // code give a single error box.
    ASSERT_EQ(roteiro.mostradas().size(), 2u);
    EXPECT_EQ(roteiro.mostradas()[1].texto, QStringLiteral("Retorno não esperado"));
    EXPECT_EQ(roteiro.mostradas()[1].titulo, QStringLiteral("impressaoSuprimSangriaAbertura - Impressora Daruma"));
    EXPECT_EQ(roteiro.mostradas()[1].icone, ui::Icone::Erro);
}

// The Daruma library that fails one copy of the withdrawal and prints the
// other: the copy that failed is told, whichever it is. Before, the result
// of the manager's copy (printed) hid the till's copy that did not come out.
class DarumaQueFalhaNaVia : public DarumaComprovante {
public:
    // The calls go into the record passed here, so the vendor that owns the record has to be
    // declared before this object and outlive it.
    DarumaQueFalhaNaVia(RegistroVendor& r, QByteArray via) : DarumaComprovante(r), via_(std::move(via)) {}
    // The base runs first so that the failing copy is recorded like the other, and the test can
    // still count two sends. Only then is the result replaced by 0 when the text holds the chosen
    // heading; the other copy keeps the base's result.
    int iImprimirTexto_DUAL_DarumaFramework(const QByteArray& t, int n) override {
        const int r = DarumaComprovante::iImprimirTexto_DUAL_DarumaFramework(t, n);
        return t.contains(via_) ? 0 : r;
    }

private:
    QByteArray via_;
};

TEST_F(ComprovanteCaixa, DarumaDizAViaQueNaoSaiu) {
    principal.modeloImpressora = QStringLiteral("DARUMA");
    for (const char* via : {"Via do caixa", "Via da gerencia"}) {
        SCOPED_TRACE(via);
        VendorComprovante vendor;
        DarumaQueFalhaNaVia daruma(vendor.registro, via);
        ui::RoteiroAtivo roteiro;
        responderPerguntas(roteiro, {{QUARENTA, ui::Resposta::Sim}});
        imprimir(SANGRIA, QStringLiteral("Troco excedente"));
        // A failure of the first copy must not stop the second from being sent.
        EXPECT_EQ(vendor.de(QStringLiteral("iImprimirTexto_DUAL_DarumaFramework")).size(), 2);   // both sent
        QStringList textos;
        for (const ui::Mensagem& m : roteiro.mostradas()) textos << m.texto;
        // Position 0 is the 40-column question and is skipped. What remains must be exactly one
        // box, the same for either failing copy, so neither a lost error nor a doubled one passes.
        EXPECT_EQ(textos.mid(1), QStringList(QStringLiteral("[0] - Impressora desligada")));
    }
}

TEST_F(ComprovanteCaixa, BematechCortaCadaViaEImprimeONomeAntes) {
    principal.modeloImpressora = QStringLiteral("BEMATECH");
    VendorComprovante vendor;
    vendor.registro.respostas[QStringLiteral("FormataTX")] = 0;   // a failed print is reported and still cut
    ui::RoteiroAtivo roteiro;
    responderPerguntas(roteiro, {{QUARENTA, ui::Resposta::Sim}, {GERENCIA, ui::Resposta::Nao}});
    comprovante.impressaoSuprimSangriaAbertura(SUPRIMENTO, QStringLiteral("Valor"), QString(), QStringLiteral("000123"),
                                               CENTO_E_CINQUENTA);
    QStringList nomes;
    // Keeps what stands before the first parenthesis, so the comparison below is about the order
    // alone: model, port opened, two prints, cut, port closed.
    for (const QString& c : vendor.chamadas()) nomes << c.left(c.indexOf(QLatin1Char('(')));
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("ConfiguraModeloImpressora"), QStringLiteral("Bematech.IniciaPorta"),
                                  QStringLiteral("FormataTX"), QStringLiteral("FormataTX"),
                                  QStringLiteral("AcionaGuilhotina"), QStringLiteral("Bematech.FechaPorta")}));
    // The second FormataTX call carries the body, the first being the company name. value(1) gives
    // an empty string if that call is absent, so the checks fail instead of reading past the list.
    // The rule follows the amount after one blank line, which shows that a supply without a reason
    // prints no justification label here.
    const QString copia = vendor.de(QStringLiteral("FormataTX")).value(1);
    EXPECT_TRUE(copia.endsWith(QStringLiteral("          Usuario: 7-JOANA\n\r, 2, 0, 0, 0, 0)"))) << S(copia);
    EXPECT_TRUE(copia.contains(QStringLiteral("\n") + V47 + QStringLiteral("\n\n") + D48)) << S(copia);
    ASSERT_EQ(roteiro.mostradas().size(), 2u);
    EXPECT_EQ(roteiro.mostradas()[1].titulo, QStringLiteral("FormataTX"));
}

// All three calls pass an empty justification, so the differences between the texts come from the
// title and the copy flag alone.
TEST_F(ComprovanteCaixa, ComponenteTextoDeCadaOperacao) {
    principal.modeloImpressora = QStringLiteral("ELGINI9");
    // An opening has no justification line; a supply without reason prints
    // the label alone; the manager's copy always has it.
    EXPECT_EQ(comprovante.textoComponente(ABERTURA, false, QStringLiteral("Valor"), QString(), QStringLiteral("000123"), CENTO_E_CINQUENTA),
              elgin(ABERTURA, false, QString(), false));
    EXPECT_EQ(comprovante.textoComponente(SUPRIMENTO, false, QStringLiteral("Valor"), QString(), QStringLiteral("000123"),
                                          CENTO_E_CINQUENTA),
              elgin(SUPRIMENTO, false, QString()));
    EXPECT_EQ(comprovante.textoComponente(SANGRIA, true, QStringLiteral("Valor"), QString(), QStringLiteral("000123"), CENTO_E_CINQUENTA),
              elgin(SANGRIA, true, QString()));
}

TEST_F(ComprovanteCaixa, SangriaPelaRedeEmBytesComGavetaEPortaFechada) {
    for (const char* modelo : {"ELGINI9", "SPOOLER"}) {
        principal.modeloImpressora = QString::fromLatin1(modelo);
        principal.vGaveta = QStringLiteral("S");
        // A new listener for each model keeps the received bytes apart. The whole stream is
        // compared, both copies in order, so an extra or missing command between them fails the
        // test, and both models must give the same bytes.
        ImpressoraTcp tcp;
        naImpressoraTcp(tcp);
        ui::RoteiroAtivo roteiro;
        responderPerguntas(roteiro, {{QUARENTA, ui::Resposta::Sim}, {GERENCIA, ui::Resposta::Sim}});
        imprimir(SANGRIA, QStringLiteral("Troco excedente"));
        EXPECT_FALSE(impressora.Ativo()) << modelo;   // closed after the receipt
        EXPECT_EQ(X(tcp.recebido()),
                  X(bytesDoComponente({elgin(SANGRIA, false, QStringLiteral("Troco excedente")),
                                       elgin(SANGRIA, true, QStringLiteral("Troco excedente"))},
                                      ppEscPosEpson, true)))
            << modelo;
    }
}

TEST_F(ComprovanteCaixa, FalhaDoComponenteSaiComAPortaFechada) {
    principal.modeloImpressora = QStringLiteral("ELGINI9");
    quint16 portaLivre = 0;
    {
        // Port 0 lets the system choose a free port. The server is destroyed at the end of the
        // block, which leaves a number nobody listens on, so the connection made later by the
        // receipt is refused.
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        portaLivre = s.serverPort();
    }
    turno.portaDaImpressora = QStringLiteral("TCP:127.0.0.1:%1").arg(portaLivre);
    ui::RoteiroAtivo roteiro;
    responderPerguntas(roteiro, {{QUARENTA, ui::Resposta::Sim}});
    // The failure must reach the caller, and the port must be closed on that way out too, or the
    // next receipt would start with it still active.
    EXPECT_ANY_THROW(imprimir(SUPRIMENTO, QString()));
    EXPECT_FALSE(impressora.Ativo());
}

// The withdrawal asks for the manager's copy on the Epson; here the Sim prepared for that question
// stays unused, no library is called and the 40-column question is the single box.
TEST_F(ComprovanteCaixa, ModeloSemRamoAbrePortaEGavetaEMaisNada) {
    principal.modeloImpressora = QStringLiteral("ELGINVOX");
    VendorComprovante vendor;
    ui::RoteiroAtivo roteiro;
    responderPerguntas(roteiro, {{QUARENTA, ui::Resposta::Sim}, {GERENCIA, ui::Resposta::Sim}});
    imprimir(SANGRIA, QStringLiteral("x"));
    EXPECT_TRUE(vendor.chamadas().isEmpty());
    EXPECT_EQ(roteiro.mostradas().size(), 1u);
}

TEST_F(ComprovanteCaixa, SemModeloSuprimentoSoNaTela) {
    ComprovantesA4Falsos a4;
    ui::RoteiroAtivo roteiro;
    imprimir(SUPRIMENTO, QStringLiteral("Passar Troco"));
    EXPECT_TRUE(roteiro.mostradas().empty());   // no question without a model
    ASSERT_EQ(a4.previas.size(), 1);
    const QString previa = a4.previas[0];
    // The preview is one string with no line breaks, each row padded to 48 characters. The
    // remainder is checked first so that the slicing below cannot end in a short row.
    ASSERT_EQ(previa.size() % 48, 0);
    QStringList linhas;
    for (int i = 0; i < previa.size(); i += 48) linhas << previa.mid(i, 48);
    ASSERT_EQ(linhas.size(), 17);
    EXPECT_EQ(linhas[0].trimmed(), QStringLiteral("KELV COMERCIO DE ALIMENTOS LTDA"));
    EXPECT_EQ(linhas[1].trimmed(), QStringLiteral("12.345.678/0001-95"));
    EXPECT_EQ(linhas[8].trimmed(), QStringLiteral("Via do caixa"));
    // 8 characters of label, 34 spaces and 6 of amount fill the 48 columns, one space more than
    // V47.
    EXPECT_EQ(linhas[12], QStringLiteral("Valor R$") + QString(34, QLatin1Char(' ')) + QStringLiteral("150,00"));
    EXPECT_EQ(linhas[14].trimmed(), QStringLiteral("Justificativa: Passar Troco"));
    EXPECT_EQ(linhas[16].trimmed(), QStringLiteral("7-JOANA"));
    // A supply without a printer model stays on the screen: the earlier Texto.txt is untouched and
    // no print command runs.
    EXPECT_EQ(lerTexto(), QByteArray("antigo"));
    EXPECT_TRUE(comandos.isEmpty());
}

// Both previews are shown whatever the answer; the answer decides whether the manager's copy also
// goes into Texto.txt.
TEST_F(ComprovanteCaixa, SemModeloSangriaNaTelaENoTexto) {
    for (const ui::Resposta resposta : {ui::Resposta::Nao, ui::Resposta::Sim}) {
        ComprovantesA4Falsos a4;
        // The command list belongs to the fixture and survives the loop, so the first round's
        // command must be dropped before the second.
        comandos.clear();
        ui::RoteiroAtivo roteiro;
        responderPerguntas(roteiro, {{GERENCIA, resposta}});
        imprimir(SANGRIA, QStringLiteral("Troco excedente"));
        ASSERT_EQ(a4.previas.size(), 2);
        EXPECT_TRUE(a4.previas[1].contains(QStringLiteral("Via da gerencia")));
        EXPECT_EQ(textos(roteiro), QStringList{GERENCIA});
        const QStringList linhas = QString::fromLatin1(lerTexto()).split(QStringLiteral("\r\n"));
        // Each copy takes 21 lines and the ending 2, giving 23 lines for Nao and 44 for Sim. The
        // exact count also shows that the second round replaced the file of the first instead of
        // adding to it.
        const int copias = resposta == ui::Resposta::Sim ? 2 : 1;
        ASSERT_EQ(linhas.size(), copias * 21 + 2) << S(linhas.join(QLatin1Char('|')));   // + ESC m and the final CR LF
        EXPECT_EQ(linhas[5], QString(42, QLatin1Char('-')) + QString(6, QLatin1Char(' ')));
        EXPECT_EQ(linhas[12], QStringLiteral("Valor R$") + QString(28, QLatin1Char(' ')) + QStringLiteral("150,00") +
                                  QString(6, QLatin1Char(' ')));
        EXPECT_EQ(linhas[17], QString(48, QLatin1Char(' ')));
        if (copias == 2) {
            EXPECT_EQ(linhas[21 + 5], D48);
            EXPECT_EQ(linhas[21 + 8].trimmed(), QStringLiteral("Via da gerencia"));
        }
        // The text ends in CR LF, so the split leaves an empty last element and the cut command is
        // the one before it.
        EXPECT_EQ(linhas[linhas.size() - 2], CORTE_TEXTO);
        EXPECT_EQ(comandos, QStringList{comandoEsperado()});
    }
}

// The table of ties through the amount of every layout of the receipt: the
// amount of the operation (an exact decimal) prints rounded once with halves
// away from zero, as it is stored, never through the double nearest to it
// (1,005 printed 1,00 before).
TEST_F(ComprovanteCaixa, EmpatesDoValorEmCadaLayout) {
    principal.modeloImpressora = QStringLiteral("ELGINI9");
    for (const empates::Caso& c : empates::CASOS) {
        // Currency holds four decimals, as the scale does, so a longer value could not reach the
        // receipt unchanged. The value 1,005 stays in the table's range: it is exact in Currency
        // and must print as 1,01.
        if (c.casas != 2 || empates::decimaisDe(c) > 4) continue;   // amounts of the till: cents
        SCOPED_TRACE(c.valor);
        const Currency valor = *Currency::deTexto(QString::fromLatin1(c.valor));
        const QString esperado = QString::fromLatin1(c.esperado);
        const QStringList pecas = comprovante.pecasA4(SANGRIA, QStringLiteral("Via do caixa"), QStringLiteral("Valor"),
                                                      QString(), QStringLiteral("000123"), valor);
        ASSERT_GT(pecas.size(), 12);
        // Piece 12 is the amount's line, the same row as in the screen preview. It is trimmed
        // first because trailing spaces would make the last field empty.
        EXPECT_EQ(pecas[12].trimmed().section(QLatin1Char(' '), -1), esperado);
        // The space put before the expected amount stops a longer number from passing: " 1,01" is
        // not found in "11,01".
        for (const QString& texto :
             {comprovante.textoComponente(SANGRIA, false, QStringLiteral("Valor"), QString(), QStringLiteral("000123"),
                                          valor),
              comprovante.textoDaruma(SANGRIA, QStringLiteral("Via do caixa"), QStringLiteral("Valor"), QString(),
                                      QStringLiteral("000123"), valor),
              comprovante.textoEpson(SANGRIA, QStringLiteral("Via do caixa"), QStringLiteral("Valor"), QString(),
                                     QStringLiteral("000123"), valor),
              comprovante.textoBematech(SANGRIA, QStringLiteral("Via do caixa"), QStringLiteral("Valor"), QString(),
                                        QStringLiteral("000123"), valor)})
            EXPECT_TRUE(texto.contains(QStringLiteral(" ") + esperado)) << S(texto);
    }
}

// The 60 letters fill one row of 48 and leave 12 for the next, so the usual 17 rows become 18. The
// justification is empty here and still keeps its row.
TEST_F(ComprovanteCaixa, CampoLongoNaoDesalinhaAsLinhasSeguintes) {
    principal.razaoSocialEmitente = QString(60, QLatin1Char('R'));
    ComprovantesA4Falsos a4;
    ui::RoteiroAtivo roteiro;
    imprimir(SUPRIMENTO, QString());
    const QString previa = a4.previas.value(0);
    ASSERT_EQ(previa.size(), 18 * 48);   // the name takes two lines; nothing else moves
    EXPECT_EQ(previa.mid(48, 48), QString(12, QLatin1Char('R')) + QString(36, QLatin1Char(' ')));
    EXPECT_EQ(previa.mid(2 * 48, 48).trimmed(), QStringLiteral("12.345.678/0001-95"));
}

// A justification typed with the component's tag words, or an operator whose
// name holds them, prints as written: "</abre_gaveta>" never opens the
// drawer, "</corte_total>" never cuts mid-receipt. The printer gets the bytes
// of the same receipt with a plain text in its place, the text's own letters
// instead of the plain one's.
TEST_F(ComprovanteCaixa, JustificativaEOperadorComPalavrasDeTagSaemComoEscritos) {
    struct Caso {
        QString justificativa;
        QString operador;
    };
    const QList<Caso> casos{
        {QStringLiteral("troco </abre_gaveta> extra"), QStringLiteral("JOANA")},
        {QStringLiteral("</corte_total></zera>"), QStringLiteral("JOANA")},
        {QStringLiteral("<e>urgente</e> <qrcode>x</qrcode>"), QStringLiteral("JOANA")},
        {QStringLiteral("Troco excedente"), QStringLiteral("JO<n>ANA</corte_parcial>")},
    };
    principal.modeloImpressora = QStringLiteral("ELGINI9");
    principal.vGaveta = QStringLiteral("N");
    // Prints a whole withdrawal, both copies, and returns the bytes received. The plain text and
    // the tagged one go through this same path, so they differ in nothing but the two fields.
    const auto impresso = [this](const QString& justificativa, const QString& operador) {
        imp.nomePessoa = [operador](const QString&) { return operador; };
        ImpressoraTcp tcp;
        naImpressoraTcp(tcp);
        ui::RoteiroAtivo roteiro;
        responderPerguntas(roteiro, {{QUARENTA, ui::Resposta::Sim}, {GERENCIA, ui::Resposta::Sim}});
        imprimir(SANGRIA, justificativa);
        return tcp.recebido();
    };
    for (const Caso& c : casos) {
        // The plain text has the same length as the real one, so centring and line breaks fall in
        // the same places. The first case, 26 characters long, is replaced by 26 letters Z.
        const QString lisaJ(c.justificativa.size(), QLatin1Char('Z'));
        const QString lisoO(c.operador.size(), QLatin1Char('W'));
        QByteArray esperado = impresso(lisaJ, lisoO);
        // Both plain texts must be found unbroken in the output. Otherwise the replacements below
        // would change nothing and the expected bytes would still hold the plain letters.
        ASSERT_TRUE(esperado.contains(ansi(lisaJ)) && esperado.contains(ansi(lisoO))) << c.justificativa.toStdString();
        // Every occurrence is replaced, which covers the two copies at once.
        esperado.replace(ansi(lisaJ), ansi(c.justificativa)).replace(ansi(lisoO), ansi(c.operador));
        EXPECT_EQ(X(impresso(c.justificativa, c.operador)), X(esperado))
            << c.justificativa.toStdString() << " / " << c.operador.toStdString();
    }
}

// The same on the Epson and Daruma libraries, in their own tags: a
// justification "</gui>" never cuts, "<g></g>" never opens the drawer,
// "<sl>9</sl>" feeds nothing, an operator "<b>" bolds nothing.
TEST_F(ComprovanteCaixa, JustificativaEOperadorComPalavrasDeTagNasBibliotecasSaemComoEscritos) {
    // Position 0 is the justification and position 1 the operator. Besides complete tags, the
    // cases include an upper-case closing tag, an opening tag without its end and a lone "<".
    const QList<QStringList> casos{
        {QStringLiteral("troco </gui> <g></g> extra"), QStringLiteral("JO<b>ANA</ce>")},
        {QStringLiteral("<sl>9</sl><sn>5</sn>"), QStringLiteral("ANA <l></l></GUI>")},
        {QStringLiteral("<ce>x</ce> <c>y"), QStringLiteral("JO<ANA")},
    };
    const auto impresso = [this](const QStringList& t) {
        // The operator is copied into the function because imp keeps it after this call has
        // returned, when t may no longer exist.
        imp.nomePessoa = [operador = t[1]](const QString&) { return operador; };
        VendorComprovante vendor;
        ui::RoteiroAtivo roteiro;
        responderPerguntas(roteiro, {{QUARENTA, ui::Resposta::Sim}, {GERENCIA, ui::Resposta::Sim}});
        imprimir(SANGRIA, t[0]);
        return bytesNasBibliotecas(vendor.chamadas());
    };
    for (const char* modelo : {"EPSON", "DARUMA"}) {
        principal.modeloImpressora = QString::fromLatin1(modelo);
        // saemComoEscritos receives the printing function and not its output, so it can run the
        // receipt itself for the case it is given.
        for (const QStringList& c : casos) EXPECT_TRUE(saemComoEscritos(impresso, c)) << modelo << ": " << c.join(" / ").toStdString();
    }
}

} // namespace arquivo_ComprovanteCaixaTest
