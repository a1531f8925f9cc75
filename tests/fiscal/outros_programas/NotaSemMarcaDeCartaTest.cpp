/*
 * Runs three database tests, each looping over six spellings of the letter mark that do not mean
 * "letter". Every pass empties xml_emitidos, inserts one note with the spelling under test, runs
 * one part of the fiscal code and checks what it finds or stores. The three parts are the resend
 * of waiting NFC-e through a fake sender, the search in the correction letter form, and the
 * storing of an archived letter. The fixture binds the mark and reads results back as one joined
 * string. A pass relies on the emptied table, since the lookups expect a single note.
 */
#include <gtest/gtest.h>

#include "fiscal/CartaArquivada.h"
#include "fiscal/CartaCorrecao.h"
#include "fiscal/ReenvioNFCe.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_NotaSemMarcaDeCartaTest {

// A row of xml_emitidos is a correction letter when its dsCartaCorrecao is
// 'S'. This program leaves a note's NULL; the issuing program may write 'N'
// (or 'n', 'N ', '') there. Such a note is a note as any other: an NFC-e
// waiting for its protocol is sent and takes it, the letter's form finds the
// note by its number, and a letter filed before a stop is stored under it.

namespace {

// The spellings of "not a letter": nullptr is NULL.
const char* const MARCAS_DE_NAO_CARTA[] = {nullptr, "N", "n", "N ", "n ", ""};

// The quotes keep 'N' and 'N ' apart in a failure trace and make the empty string visible; NULL
// gets a form no quoted value can have.
std::string grafiaDaMarca(const char* marca) { return marca ? "'" + std::string(marca) + "'" : "<NULL>"; }

class NotaSemMarcaDeCarta : public TesteEmBanco {
protected:
    // Fills the :M parameter, which the statement must already contain. nullptr takes the separate
    // null call because the list also holds '', and the two must reach the table as different
    // cases.
    void marcar(db::Query& q, const char* marca) {
        if (marca)
            q.param(QStringLiteral("M"), QString::fromLatin1(marca));
        else
            q.paramNulo(QStringLiteral("M"));
    }
    // Reads the first row only, as the loop advances over fields and never over rows. Values are
    // trimmed and joined, for example "000321|10|135260000099999"; no row gives an empty string.
    QString linha(const QString& sql) {
        db::Query q(conexao());
        q.setSQL(sql);
        q.open();
        QStringList campos;
        for (int i = 0; !q.eof() && i < q.quantidadeDeCampos(); ++i) campos << q.campo(i).asString().trimmed();
        return campos.join(QLatin1Char('|'));
    }
};

// Authorises every note it is sent, protocol "P<n>".
class AutorizaCadaNotaSemCarta : public nfe::IEnvioNFCe {
public:
    int enviadas = 0;
    // Takes the key from the XML itself, so the reply names the note that was really sent. The
    // searched text Id="NFe has 7 characters, hence id + 7, and the next 44 are the key. The XML
    // must contain that attribute, or the cut lands on unrelated text.
    nfe::RespostaSefaz enviar(const QByteArray& xml, const QString&, int) override {
        nfe::RespostaSefaz r;
        r.cStat = 100;
        r.nProt = QStringLiteral("P%1").arg(++enviadas);
        const qsizetype id = xml.indexOf("Id=\"NFe");
        r.chaves << QString::fromLatin1(xml.mid(id + 7, 44));
        r.protNFe = "<protNFe versao=\"" + nfe::versaoDoLeiaute(xml).toLatin1() + "\"><infProt><nProt>" +
                    r.nProt.toLatin1() + "</nProt><cStat>100</cStat></infProt></protNFe>";
        return r;
    }
    nfe::RespostaSefaz consultar(const QString&, const QString&, const QString&, int) override { return {}; }
};

// The same 44 digits go into the note's row and into the letter's XML; the archived letter carries
// no other reference to the note.
const QString CHAVE_DA_NOTA_SEM_CARTA = QStringLiteral("35261212345678000195550010000003211000003210");

} // namespace

TEST_P(NotaSemMarcaDeCarta, NFCeAEsperaEnviadaEComProtocoloNasDuasLinhas) {
    int n = 0;
    for (const char* marca : MARCAS_DE_NAO_CARTA) {
        SCOPED_TRACE(grafiaDaMarca(marca));
        ++n;
        // Both tables must hold one row at most, because the final check reads each through a
        // subselect without a filter.
        conexao().executar(QStringLiteral("delete from xml_emitidos"));
        conexao().executar(QStringLiteral("delete from Lancto"));
        // A prefix of 30 digits plus n padded to 14 gives the 44 the fake sender cuts out; n = 1
        // ends in 00000000000001, so each spelling has its own key.
        const QString chave = QStringLiteral("352612123456780001956500100000%1").arg(n, 14, 10, QLatin1Char('0'));
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into xml_emitidos (dsLancamento, cdPessoa, dsStatus, dsModelo, dtemissao, "
                                "chaveacesso, arquivo, dsCartaCorrecao) values ('000001', 10, 'E', '65', {GETDATE}, "
                                ":C, :X, :M)"));
        q.param(QStringLiteral("C"), chave);
        q.param(QStringLiteral("X"), QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe") +
                                         chave + QStringLiteral("\" versao=\"4.00\"><ide><mod>65</mod></ide></infNFe></NFe>"));
        marcar(q, marca);
        q.execSQL();
        q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dsModelo, dtEmissao) "
                                "values ('000001', 10, 'E', '65', {GETDATE})"));
        q.execSQL();

        QTemporaryDir pasta;
        TAmbienteReenvio ambiente;
        ambiente.pastaBase = pasta.path();
        ambiente.dataServidor = QDate(2023, 3, 15);
        ambiente.ambienteNFe = 2;
        // Created anew in each pass, so its counter restarts and the expected protocol is P1 for
        // every spelling.
        AutorizaCadaNotaSemCarta envio;
        TReenvioNFCe reenvio(conexao(), envio, ambiente);
        const TRelatorioReenvio r = reenvio.executar(0);
        EXPECT_EQ(envio.enviadas, 1);
        EXPECT_EQ(r.autorizadas, 1) << r.texto().toStdString();
        EXPECT_EQ(r.foraDoStatus, 0) << r.texto().toStdString();
        // The protocol has to reach both the XML row and the launch row; either one left behind
        // changes the joined text.
        EXPECT_EQ(linha(QStringLiteral("select (select nrProtocolo from xml_emitidos), (select NRPROTOCOLO from Lancto)")),
                  QStringLiteral("P1|P1"));
    }
}

TEST_P(NotaSemMarcaDeCarta, FormularioDaCartaAchaANotaPeloNumero) {
    // Inserted once, outside the loop, since the passes clear only xml_emitidos. The recipient
    // field is expected to join this name to the note's cdPessoa 10.
    conexao().executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa) values (10, 'MARIA DA SILVA')"));
    QTemporaryDir pasta;
    QString autorizador;
    for (const char* marca : MARCAS_DE_NAO_CARTA) {
        SCOPED_TRACE(grafiaDaMarca(marca));
        conexao().executar(QStringLiteral("delete from xml_emitidos"));
        // The note is only in xml_emitidos (the launch has no key).
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into xml_emitidos (dsLancamento, cdPessoa, dsStatus, dsModelo, chaveacesso, "
                                "nrProtocolo, dsCartaCorrecao) values ('000321', 10, 'E', '55', :C, '1352600001', :M)"));
        q.param(QStringLiteral("C"), CHAVE_DA_NOTA_SEM_CARTA);
        marcar(q, marca);
        q.execSQL();

        TContextoCCe c;
        c.conexao = &conexao();
        c.pastaBase = pasta.path();
        c.dataServidor = QDate(2023, 3, 15);
        c.autorizadorNFCe = &autorizador;
        // Declared before the form, so it outlives it and is there for messages shown while the
        // form works.
        ui::RoteiroAtivo roteiro;
        TFrmCartaCorrecao f(c, std::make_unique<TEnvioCCeAusente>());
        f.show();
        f.EdtLancto->setText(QStringLiteral("000321"));
        f.btnLocalizarLancto->click();
        // Read straight after the click with no event loop in between, so the search has to fill
        // the fields synchronously.
        EXPECT_EQ(f.edChaveNFe->text(), CHAVE_DA_NOTA_SEM_CARTA);
        EXPECT_EQ(f.edtDestinatario->text(), QStringLiteral("10 | MARIA DA SILVA"));
        // Only the "not found" text fails the test; other messages are tolerated.
        for (const auto& m : roteiro.mostradas()) EXPECT_NE(m.texto, QStringLiteral("NF-e não encontrada."));
    }
}

// A letter registered and filed, its row not stored (a stop between): the
// next opening stores it under the note its key names.
TEST_P(NotaSemMarcaDeCarta, CartaArquivadaGravadaSobANota) {
    // %1 is the note's key, used in the event Id and in both chNFe elements. The nProt here
    // belongs to the letter and differs from the note's 1352600001, so the last check can tell
    // which one was stored.
    const QString evento = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
        "versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID110110%1%2\"><cOrgao>35</cOrgao><tpAmb>1</tpAmb>"
        "<CNPJ>12345678000195</CNPJ><chNFe>%1</chNFe><dhEvento>2023-03-15T10:00:00-03:00</dhEvento>"
        "<tpEvento>110110</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
        "<descEvento>Carta de Correcao</descEvento><xCorrecao>CORRIGIR O ENDERECO</xCorrecao></detEvento></infEvento>"
        "</evento><retEvento versao=\"1.00\"><infEvento><tpAmb>1</tpAmb><cStat>135</cStat><xMotivo>Evento registrado"
        "</xMotivo><chNFe>%1</chNFe><tpEvento>110110</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>"
        "2023-03-15T10:00:01-03:00</dhRegEvento><nProt>135260000099999</nProt></infEvento></retEvento></procEventoNFe>")
                               .arg(CHAVE_DA_NOTA_SEM_CARTA, QStringLiteral("1"));
    for (const char* marca : MARCAS_DE_NAO_CARTA) {
        SCOPED_TRACE(grafiaDaMarca(marca));
        conexao().executar(QStringLiteral("delete from xml_emitidos"));
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into xml_emitidos (dsLancamento, cdPessoa, dsStatus, dsModelo, chaveacesso, "
                                "nrProtocolo, dsCartaCorrecao) values ('000321', 10, 'E', '55', :C, '1352600001', :M)"));
        q.param(QStringLiteral("C"), CHAVE_DA_NOTA_SEM_CARTA);
        marcar(q, marca);
        q.execSQL();
        QTemporaryDir pasta;
        // The folder is the month of the event, 15 March 2023, and the date passed to the call
        // below, 20 March, falls in the same month.
        const QString mes = pasta.filePath(QStringLiteral("03-2023"));
        ASSERT_TRUE(QDir().mkpath(mes));
        QFile arquivo(mes + QStringLiteral("/000321.xml"));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(evento.toUtf8());
        // Closing flushes the buffered bytes; without it the call below could read an empty or
        // partial file.
        arquivo.close();

        const QList<TCartaAssentada> assentadas = assentarCartasArquivadas(conexao(), pasta.path(), QDate(2023, 3, 20), 1);
        // Fatal on purpose: the next lines index element 0.
        ASSERT_EQ(assentadas.size(), 1);
        EXPECT_EQ(assentadas[0].lancamento, QStringLiteral("000321"));
        EXPECT_TRUE(assentadas[0].gravada) << assentadas[0].motivo.toStdString();
        // The filter leaves the note's own row out. Person 10 appears neither in the XML nor in
        // the file name, so finding it here shows that the note's row was matched.
        EXPECT_EQ(linha(QStringLiteral("select dsLancamento, cdPessoa, nrProtocolo from xml_emitidos where dsCartaCorrecao = 'S'")),
                  QStringLiteral("000321|10|135260000099999"));
    }
}

// TEST_P bodies run only once their suite is instantiated, so removing this line would leave the
// three tests without a run.
INSTANCIAR_EM_CADA_BANCO(NotaSemMarcaDeCarta);

} // namespace arquivo_NotaSemMarcaDeCartaTest
