// The correction letter sent to a local HTTPS event service that asks for
// the issuer's client certificate: the program's installed sender, the
// request on the wire (event id, escaped text, a signature that verifies
// with the certificate) and what each answer leaves behind.

#include "core/Embaralhador.h"
#include "fiscal/CartaArquivada.h"
#include "fiscal/CartaCorrecao.h"
#include "fiscal/EnvioCCe.h"
#include "platform/db/Query.h"
#include "platform/nfe/EventoNFe.h"
#include "platform/report/Saida.h"
#include "platform/ui/Mensagem.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/EsperaDoPrograma.h"
#include "tests/fixtures/ServidorHttpsTeste.h"
#include "tests/sale/CenarioGravacao.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>
#include <pugixml.hpp>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_EnvioCCeTest {

using cenario_gravacao::linhas;

namespace {

// The 44 digits are used by position further down: 0-1 hold the 35 sent as cOrgao, 6-19 the
// issuer's CNPJ 12345678000195, and the last four are 3210. The tests replace those ranges to make
// other notes' keys, so a different key here has to keep the same layout.
const QString CHAVE = QStringLiteral("35261212345678000195550010000003211000003210");
// Goes into both the answers the server gives and the request text expected from the sender, so
// the two sides agree on one namespace.
const QByteArray NS = "http://www.portalfiscal.inf.br/nfe";

// Wraps a body in a SOAP 1.2 envelope. It is apart from retEnvEvento so that a test can also put
// inside it a refused batch or an element the sender does not recognise.
QByteArray envelope(const QByteArray& corpo) {
    return "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
           "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4\">" +
           corpo + "</nfeResultMsg></soap:Body></soap:Envelope>";
}

// Builds an answer with two levels of status: the batch is fixed at 128 and the event carries
// cStat, so a rejection given here is the event's. An empty nProt leaves the element out, as in
// the rejected cases. The motivo goes in unescaped and must already be valid XML text. Later tests
// find and replace pieces of these exact bytes, so a change in spacing or element order here has
// to be followed there.
QByteArray retEnvEvento(int cStat, const QByteArray& motivo, const QByteArray& nProt) {
    return envelope("<retEnvEvento xmlns=\"" + NS + "\" versao=\"1.00\"><idLote>1</idLote><tpAmb>2</tpAmb>"
                    "<verAplic>T1</verAplic><cOrgao>35</cOrgao><cStat>128</cStat><xMotivo>Lote de Evento Processado"
                    "</xMotivo><retEvento versao=\"1.00\"><infEvento Id=\"ID" + nProt + "\"><tpAmb>2</tpAmb>"
                    "<verAplic>T1</verAplic><cOrgao>35</cOrgao><cStat>" + QByteArray::number(cStat) +
                    "</cStat><xMotivo>" + motivo + "</xMotivo><chNFe>" + CHAVE.toLatin1() +
                    "</chNFe><tpEvento>110110</tpEvento><nSeqEvento>1</nSeqEvento>"
                    "<dhRegEvento>2026-12-14T10:20:30-03:00</dhRegEvento>" +
                    (nProt.isEmpty() ? QByteArray() : "<nProt>" + nProt + "</nProt>") +
                    "</infEvento></retEvento></retEnvEvento>");
}

// Checks the enveloped signature of infEvento as a receiver would: the
// digest of the element's canonical form, the RSA-SHA1 value over the
// canonical SignedInfo, with the certificate the signature carries.
void verificarAssinatura(const QByteArray& corpo, const QSslCertificate& esperado) {
    // The element is cut from the raw bytes rather than from a parsed document, since the digest
    // covers bytes. A missing tag gives -1, which the next check refuses.
    const qsizetype i = corpo.indexOf("<infEvento ");
    const qsizetype f = corpo.indexOf("</infEvento>");
    ASSERT_TRUE(i > 0 && f > i);
    // 12 is the length of the closing tag, which belongs to the signed element.
    QByteArray inf = corpo.mid(i, f + 12 - i);
    // The namespace declared on evento is inherited by the signed element.
    ASSERT_TRUE(corpo.mid(0, i).endsWith(QByteArray("<evento xmlns=\"" + NS + "\" versao=\"1.00\">")));
    // Replaces the 11 bytes of the opening "<infEvento " with the same text plus the namespace,
    // which canonical form writes on the element itself, ahead of its attributes. No canonicalizer
    // runs here, so the digest matches only while the sender writes the rest of the element
    // already in canonical form.
    inf.replace(0, 11, QByteArray("<infEvento xmlns=\"" + NS + "\" "));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(corpo.constData(), static_cast<size_t>(corpo.size())));
    const pugi::xpath_node sig = doc.select_node("//*[local-name()='Signature']");
    ASSERT_TRUE(sig);
    // Reads an element's text under Signature by local name, because pugixml does not resolve
    // namespaces. A missing element reads as empty and so fails the comparison that uses it.
    auto valor = [&](const char* nome) {
        return QByteArray(sig.node().select_node(QByteArray(QByteArray(".//*[local-name()='") + nome + "']").constData())
                              .node().child_value());
    };
    // The digest is compared in its base64 form, as the XML carries it.
    EXPECT_EQ(valor("DigestValue"), QCryptographicHash::hash(inf, QCryptographicHash::Sha1).toBase64());
    const pugi::xml_node ref = sig.node().select_node(".//*[local-name()='Reference']").node();
    // The reference has to point at the Id of the very element digested above, here the letter
    // with number 1; otherwise a good digest would vouch for nothing in this document.
    EXPECT_EQ(QByteArray(ref.attribute("URI").value()), "#" + nfe::idEventoCartaCorrecao(CHAVE, 1).toLatin1());
    const QByteArray der = QByteArray::fromBase64(valor("X509Certificate"));
    // The certificate inside the signature must be byte for byte the one expected by the caller;
    // the public key used below is taken from it.
    EXPECT_EQ(der, esperado.toDer());

    // The tag is searched without attributes: SignedInfo takes its namespace from Signature, and
    // the canonical form needs it written out again.
    const qsizetype si = corpo.indexOf("<SignedInfo>");
    const qsizetype sf = corpo.indexOf("</SignedInfo>");
    ASSERT_TRUE(si > 0 && sf > si);
    QByteArray signedInfo = corpo.mid(si, sf + 13 - si);
    // The first 12 bytes are the plain opening tag, replaced by the one with the inherited
    // namespace. The signature value was computed over this form, so verifying the bytes as they
    // travelled would fail.
    signedInfo.replace(0, 12, "<SignedInfo xmlns=\"http://www.w3.org/2000/09/xmldsig#\">");
    const QByteArray assinatura = QByteArray::fromBase64(valor("SignatureValue"));
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    // d2i_X509 moves the pointer it receives past what it parsed, hence p, a separate pointer,
    // instead of the array's own data.
    std::unique_ptr<X509, decltype(&X509_free)> x509(d2i_X509(nullptr, &p, der.size()), &X509_free);
    ASSERT_TRUE(x509);
    // The key is borrowed from x509 and is not freed here; x509 must stay alive until the
    // verification ends.
    EVP_PKEY* chave = X509_get0_pubkey(x509.get());
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // OpenSSL returns 1 on success and may return a negative number on error, so the results are
    // compared with 1 and not taken as true or false.
    ASSERT_EQ(EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha1(), nullptr, chave), 1);
    EXPECT_EQ(EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(assinatura.constData()),
                               static_cast<size_t>(assinatura.size()),
                               reinterpret_cast<const unsigned char*>(signedInfo.constData()),
                               static_cast<size_t>(signedInfo.size())),
              1);
}

// Joins what a sent letter touches: a database with one issued note, a temporary base folder with
// the settings file, a local HTTPS server and a PDF output that keeps the printed documents. A
// test sets the server's answer first, then opens the form with form() and clicks send, then looks
// at the messages, the rows, the month file and the output.
class CartaCorrecaoNoServico : public TesteEmBanco {
protected:
    // The settings file is written before the sender is installed on the same folder. A skipped
    // database or an unavailable server ends the set-up early, and TearDown has to cope with that
    // half-built state.
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped()) return;
        if (!servidor_.indisponivel().isEmpty()) GTEST_FAIL() << servidor_.indisponivel().toStdString();
        // The letter needs a note to correct: number 000321 of person 10, with its key and
        // protocol. This row does not set dsCartaCorrecao, so eventosGravados does not count it as
        // a letter.
        conexao().executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa) values (10, 'MARIA DA SILVA')"));
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into xml_emitidos (dsLancamento, cdPessoa, dsStatus, dsModelo, chaveacesso, "
                                "nrProtocolo) values ('000321', 10, 'E', '55', :C, '1352600001')"));
        q.param(QStringLiteral("C"), CHAVE);
        q.execSQL();
        // A failed ASSERT inside escreverIni returns from that function alone; this wrapper makes
        // the set-up stop as well.
        ASSERT_NO_FATAL_FAILURE(escreverIni(TEMPO_DE_RESPOSTA_S));
        // Replaces the program's output for the length of the test; the former one is kept so that
        // TearDown can put it back.
        saida_ = std::make_unique<rel::SaidaEmPdf>(pasta_.filePath(QStringLiteral("saida")));
        anteriorSaida_ = rel::definirSaida(saida_.get());
        // As the start-up installs it.
        instalarEnvioCCe(pasta_.path());
    }
    // The service's bound: a loaded machine's answer arrives within it; the
    // case of a service that never answers writes one second.
    static constexpr int TEMPO_DE_RESPOSTA_S = ESPERA_DO_PROGRAMA_MS / 1000;
    // Writes the whole file anew, so a second call replaces the earlier time limit. The service
    // address is given under Homologacao alone, which is what the production case at the end
    // relies on to find none.
    void escreverIni(int tempoLimite) {
        QFile ini(pasta_.filePath(QStringLiteral("NFCe.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Certificado]\r\nArquivo=" + servidor_.arquivoPkcs12Cliente().toUtf8() + "\r\nSenha=" +
                  embaralharTexto(QStringLiteral("C"), ServidorHttpsTeste::senhaPkcs12()).toLatin1() +
                  "\r\nAutoridades=" + servidor_.arquivoAutoridade().toUtf8() + "\r\nTempoLimite=" +
                  QByteArray::number(tempoLimite) + "\r\n[Homologacao]\r\nSVRS.Evento=" +
                  servidor_.url(QStringLiteral("/evento")).toUtf8() + "\r\n");
        ini.close();
    }
    // The factory is cleared first because it was installed for a folder that goes away with the
    // fixture. The output is restored only when SetUp got as far as replacing it: a null saida_
    // means anteriorSaida_ was not filled in, and restoring it would install a null output.
    void TearDown() override {
        definirFabricaEnvioCCe({});
        if (saida_) rel::definirSaida(anteriorSaida_);
        TesteEmBanco::TearDown();
    }
    // Returns a form ready to send: the note's number is typed before the locate button is
    // clicked, and the correction text after it. The text holds an ampersand and angle brackets so
    // that escaping shows on the wire. The sender is created here, so settings must be rewritten
    // before this call.
    std::unique_ptr<TFrmCartaCorrecao> form() {
        TContextoCCe c;
        c.conexao = &conexao();
        c.pastaBase = pasta_.path();
        // March 2023 is what puts the filed event under 03-2023, as arquivoEvento expects,
        // although the service's answer is dated December 2026: the folder follows the server date
        // in the context, not the registration date.
        c.dataServidor = QDate(2023, 3, 15);
        c.ambienteNFe = 2;
        c.autorizadorNFCe = &autorizador_;
        c.razaoSocial = QStringLiteral("LOJA LTDA");
        auto f = std::make_unique<TFrmCartaCorrecao>(c, criarEnvioCCe());
        f->show();
        f->EdtLancto->setText(QStringLiteral("000321"));
        f->btnLocalizarLancto->click();
        f->edTextoCorrecao->setPlainText(QStringLiteral("ONDE SE LE ROSA & <CIA>, LEIA-SE ROSA E CIA"));
        return f;
    }
    // The stored letters, one string per row with the columns joined by a bar, as in
    // "000321|135260000099999|<?xml...". An empty list means that no letter was recorded.
    QStringList eventosGravados() {
        return linhas(conexao(), QStringLiteral("select dsLancamento, nrProtocolo, arquivo from xml_emitidos "
                                                "where dsCartaCorrecao = 'S'"));
    }
    QString arquivoEvento() const {
        return pasta_.filePath(QStringLiteral("Nota Fiscal Eletrônica/CC-e/03-2023/000321.xml"));
    }
    ServidorHttpsTeste servidor_;
    QTemporaryDir pasta_;
    // The contexts keep the address of this string, and the form outlives form(), so it has to be
    // a member; a local variable there would leave a dangling pointer.
    QString autorizador_;
    std::unique_ptr<rel::SaidaEmPdf> saida_;
    rel::Saida* anteriorSaida_ = nullptr;
};

// Follows one registered letter from end to end: the message shown, the request the server
// received, then the records left in the database, on disk and in the printed output.
TEST_P(CartaCorrecaoNoServico, RegistradaComOPedidoAssinado) {
    ui::RoteiroAtivo roteiro;
    servidor_.responderCom([](const ServidorHttpsTeste::Requisicao&) {
        ServidorHttpsTeste::Resposta r;
        r.corpo = retEnvEvento(135, "Evento registrado e vinculado a NF-e", "135260000099999");
        return r;
    });
    auto f = form();
    f->btEnviaCCe->click();
    // The registration time keeps the clock of its own offset: 2026-12-14T10:20:30-03:00 is shown
    // as 14/12/2026 10:20:30, whatever the zone of the machine running the test.
    EXPECT_EQ(roteiro.mostradas().back().texto,
              QStringLiteral("Evento registrado e vinculado a NF-e\r\rNúmero do Protocolo de registro da CC-e: "
                             "135260000099999\r\rData e Hora de registro da CCe: 14/12/2026 10:20:30"));

    // One click makes one request; a second would mean the letter was sent twice. It stops the
    // test on failure because the first element is read next.
    ASSERT_EQ(servidor_.requisicoes.size(), 1);
    const auto& req = servidor_.requisicoes[0];
    EXPECT_FALSE(req.certificadoDoCliente.isNull());
    EXPECT_EQ(req.alvo, QByteArray("/evento"));
    // SOAP 1.2 carries the action as a parameter of the content type, not in a separate SOAPAction
    // header.
    EXPECT_TRUE(req.cabecalhos.value("content-type").contains(
        "action=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4/nfeRecepcaoEvento\""));
    const QByteArray& corpo = req.corpo;
    // The Id is "ID", the event type 110110, the note's key and the letter's number in two digits,
    // here 01.
    EXPECT_TRUE(corpo.contains(QByteArray("<infEvento Id=\"ID110110" + CHAVE.toLatin1() + "01\">"))) << corpo.toStdString();
    // These pieces are compared as raw bytes, since a parser would undo the escaping being
    // checked. The CNPJ expected is the issuer's part of the key, and the terms of use arrive
    // without accents.
    for (const QByteArray& parte :
         {QByteArray(QByteArray("<cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ><chNFe>") + CHAVE.toLatin1()),
          QByteArray("<tpEvento>110110</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento>"),
          QByteArray("<xCorrecao>ONDE SE LE ROSA &amp; &lt;CIA&gt;, LEIA-SE ROSA E CIA</xCorrecao>"),
          QByteArray("<xCondUso>A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N"),
          QByteArray("III - a data de emissao ou de saida.</xCondUso>")})
        EXPECT_TRUE(corpo.contains(parte)) << parte.toStdString();
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_buffer(corpo.constData(), static_cast<size_t>(corpo.size())));
    // Read back by a parser, the text is again what was typed. Escaping it twice would still give
    // valid XML but would fail here.
    EXPECT_STREQ(doc.select_node("//*[local-name()='xCorrecao']").node().child_value(),
                 "ONDE SE LE ROSA & <CIA>, LEIA-SE ROSA E CIA");
    // Signed with the certificate presented to the server.
    verificarAssinatura(corpo, req.certificadoDoCliente);

    // The event as sent with the answer: the row, the month file, the letter.
    const QStringList eventos = eventosGravados();
    ASSERT_EQ(eventos.size(), 1);
    EXPECT_TRUE(eventos[0].startsWith(QStringLiteral("000321|135260000099999|<?xml")));
    // The month file must hold the signed event together with the service's answer, which is what
    // makes it usable later as proof of registration.
    QFile arquivo(arquivoEvento());
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray proc = arquivo.readAll();
    EXPECT_TRUE(proc.contains(QByteArray("<procEventoNFe xmlns=\"" + NS + "\" versao=\"1.00\"><evento xmlns=\"" + NS)));
    // The event has to be filed byte for byte as it was sent (9 is the length of its closing tag):
    // writing it again with other spacing or escaping could change the digest and spoil the
    // signature.
    EXPECT_TRUE(proc.contains(corpo.mid(corpo.indexOf("<evento "), corpo.indexOf("</evento>") + 9 - corpo.indexOf("<evento "))));
    // The answer's retEvento comes right after the event and closes the document; nProt is the
    // last field of infEvento because retEnvEvento writes it there.
    EXPECT_TRUE(proc.contains("<nProt>135260000099999</nProt></infEvento></retEvento></procEventoNFe>"));
    // The filed event, as the sender builds it, is read back as this letter
    // (what an opening after a stop stores it from).
    const std::optional<TCartaArquivada> lida = lerCartaArquivada(proc);
    ASSERT_TRUE(lida.has_value());
    EXPECT_EQ(lida->chave, CHAVE);
    EXPECT_EQ(lida->sequencia, 1);
    EXPECT_EQ(lida->protocolo, QStringLiteral("135260000099999"));
    EXPECT_TRUE(QFile::exists(pasta_.filePath(QStringLiteral("Nota Fiscal Eletrônica/Reimpressão/10/CC - 000321.pdf"))));
    ASSERT_EQ(saida_->documentos.size(), 1);
    EXPECT_EQ(saida_->documentos[0].textos(QStringLiteral("rlProtocolo")), QStringList{QStringLiteral("135260000099999")});
    // With letter 1 stored, the form offers 2 as the next number for the same note.
    EXPECT_EQ(f->cbNroCCe->currentText(), QStringLiteral("2"));
}

// The event filed and stored with the letter carries the answer's own
// retEvento, not another one that comes first in the answer's bytes (in a
// SOAP header or a comment): its protocol is this letter's.
TEST_P(CartaCorrecaoNoServico, RegistradaGuardaOProprioRetorno) {
    // The well-formed answer, from which the foreign retEvento is copied and into which it is then
    // planted.
    const QByteArray proprio = retEnvEvento(135, "Evento registrado e vinculado a NF-e", "135260000099999");
    const qsizetype de = proprio.indexOf("<retEvento ");
    QByteArray alheio = proprio.mid(de, proprio.indexOf("</retEvento>") + 12 - de);
    // The foreign copy differs in protocol and key. The protocol occurs twice, in the Id and in
    // nProt, and replace changes both, so finding 135260000011111 anywhere in the records shows
    // the wrong element was taken.
    alheio.replace("135260000099999", "135260000011111").replace(CHAVE.toLatin1(), QByteArray(44, '9'));
    const struct {
        const char* nome;
        QByteArray resposta;
    } casos[] = {
        {"no cabecalho", QByteArray(proprio).replace("<soap:Body>", QByteArray("<soap:Header>" + alheio +
                                                                                "</soap:Header><soap:Body>"))},
        {"num comentario", QByteArray(proprio).replace("<retEvento ", QByteArray("<!-- " + alheio + " --><retEvento "))},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Proves that the foreign element really went in. If the envelope's text changed and the
        // replacement found nothing, the case would otherwise pass without testing anything.
        ASSERT_TRUE(c.resposta.contains("135260000011111"));
        // The cases share one database and folder. A letter left by the first would make two rows
        // in the second, so the letter's row and file are removed while the note itself stays.
        conexao().executar(QStringLiteral("delete from xml_emitidos where dsCartaCorrecao = 'S'"));
        QFile::remove(arquivoEvento());
        ui::RoteiroAtivo roteiro;
        servidor_.responderCom([&](const ServidorHttpsTeste::Requisicao&) {
            ServidorHttpsTeste::Resposta r;
            r.corpo = c.resposta;
            return r;
        });
        auto f = form();
        f->btEnviaCCe->click();
        const QStringList eventos = eventosGravados();
        ASSERT_EQ(eventos.size(), 1);
        EXPECT_TRUE(eventos[0].startsWith(QStringLiteral("000321|135260000099999|<?xml")));
        // The stored XML is checked as well as the protocol column: the column could be right
        // while the XML beside it held the foreign answer.
        EXPECT_FALSE(eventos[0].contains(QStringLiteral("135260000011111"))) << eventos[0].toStdString();
        QFile arquivo(arquivoEvento());
        ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
        const QByteArray proc = arquivo.readAll();
        EXPECT_FALSE(proc.contains("135260000011111")) << proc.toStdString();
        const std::optional<TCartaArquivada> lida = lerCartaArquivada(proc);
        ASSERT_TRUE(lida.has_value());
        EXPECT_EQ(lida->protocolo, QStringLiteral("135260000099999"));
    }
}

// What the service answers when the letter is not registered: the reason
// shown, nothing recorded, the form ready for another try.
TEST_P(CartaCorrecaoNoServico, NaoRegistradaNadaGravado) {
    struct Caso {
        const char* nome;
        std::function<ServidorHttpsTeste::Resposta()> resposta;
        QString mensagem;
    };
    // Makes a function returning a fixed status and body. Both are captured by value, as the
    // function is called after the table has been built.
    auto resp = [](int status, QByteArray corpo) {
        return [status, corpo] {
            ServidorHttpsTeste::Resposta r;
            r.status = status;
            r.corpo = corpo;
            return r;
        };
    };
    // Two openings separate two outcomes: the first when the service understood the request and
    // refused it, the second when there was no usable answer at all.
    const QString recusada = QStringLiteral("Carta de Correção eletrônica rejeitada pelo WS...\r\r");
    const QString falhou = QStringLiteral("Falha na chamada do WS...\r\r");
    // The refusal may come from the event (490, 573) or from the batch (215), where there is no
    // retEvento to read. Duplicate number 573 adds advice to pick the next number. Both HTTP 500
    // cases fail, but a SOAP fault in the body gives its own reason, "Servidor ocupado", in place
    // of the bare status.
    const QList<Caso> casos{
        {"rejeicao 490", resp(200, retEnvEvento(490, "Rejeicao: Evento fora do prazo", "")),
         recusada + QStringLiteral("490 - Rejeicao: Evento fora do prazo")},
        {"duplicidade 573", resp(200, retEnvEvento(573, "Rejeicao: Duplicidade de Evento", "")),
         recusada + QStringLiteral("573 - Rejeicao: Duplicidade de Evento\r\rJá existe uma carta de correção com o "
                                   "número 1 para esta nota: escolha o número seguinte.")},
        {"lote recusado", resp(200, envelope("<retEnvEvento xmlns=\"" + NS + "\" versao=\"1.00\"><tpAmb>2</tpAmb><cStat>215</cStat>"
                                             "<xMotivo>Rejeicao: Falha no schema XML</xMotivo></retEnvEvento>")),
         recusada + QStringLiteral("215 - Rejeicao: Falha no schema XML")},
        {"falha SOAP",
         resp(500, "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><soap:Fault>"
                   "<soap:Reason><soap:Text>Servidor ocupado</soap:Text></soap:Reason></soap:Fault></soap:Body>"
                   "</soap:Envelope>"),
         falhou + QStringLiteral("Falha SOAP: Servidor ocupado")},
        {"HTTP 500", resp(500, "erro interno"), falhou + QStringLiteral("O serviço respondeu HTTP 500.")},
        {"XML malformado", resp(200, "<soap:Envelope><soap:Body><retEnvEvento>"),
         falhou + QStringLiteral("Resposta do serviço não é um XML válido.")},
        {"sem retorno", resp(200, envelope("<outro/>")),
         falhou + QStringLiteral("Resposta do serviço sem retorno reconhecido.")},
        {"tempo esgotado",
         [] {
             // The server takes the request and stays silent, so the sender's own time limit has
             // to end the wait.
             ServidorHttpsTeste::Resposta r;
             r.semResposta = true;
             return r;
         },
         falhou + QStringLiteral("Tempo esgotado na comunicação com o serviço.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ui::RoteiroAtivo roteiro;
        // Built once because it is needed twice: to choose the time limit and to be what the
        // server gives.
        const ServidorHttpsTeste::Resposta resposta = c.resposta();
        // The silent case gets one second so that the test does not wait out the long limit; the
        // others get the long limit, so a slow machine is not mistaken for a failure. It comes
        // before form(), which creates the sender.
        ASSERT_NO_FATAL_FAILURE(escreverIni(resposta.semResposta ? 1 : TEMPO_DE_RESPOSTA_S));
        servidor_.responderCom([resposta](const ServidorHttpsTeste::Requisicao&) { return resposta; });
        auto f = form();
        f->btEnviaCCe->click();
        EXPECT_EQ(roteiro.mostradas().back().texto, c.mensagem);
        EXPECT_TRUE(f->btEnviaCCe->isEnabled());
        EXPECT_EQ(f->EdtLancto->text(), QStringLiteral("000321"));   // kept for another try
        // Nothing is cleaned between these cases, since a case that passes leaves nothing behind;
        // a row, file or document left by one would also fail those after it.
        EXPECT_TRUE(eventosGravados().isEmpty());
        EXPECT_FALSE(QFile::exists(arquivoEvento()));
        EXPECT_TRUE(saida_->documentos.isEmpty());
    }
}

// What the answer to a correction letter must carry, what must be the
// letter's (the note's key and so its issuer, the environment, the event
// type and the letter's number) and how each value reads, through the
// program's sender and the local HTTPS service: an answer registering
// another note's letter, or leaving out what it is about, records nothing,
// prints nothing and is told; the well-formed answer is registered.
TEST_P(CartaCorrecaoNoServico, TabelaDaRespostaDoEvento) {
    struct Caso {
        const char* nome;
        QByteArray de;      // a piece of the well-formed answer
        QByteArray para;    // what takes its place
        const char* motivo; // nullptr: registered
    };
    // Changes just the last four digits, 3210 to 9999, so the issuer is still the same and the
    // refusal is due to the note alone.
    const QByteArray outraChave = QByteArray(CHAVE.toLatin1()).replace(40, 4, "9999");
    // Changes just the 14 issuer digits. The key then begins 35261299888777000166 followed by the
    // 5 of model 55, which is the prefix the expected message shows.
    const QByteArray chaveDeOutroEmitente = QByteArray(CHAVE.toLatin1()).replace(6, 14, "99888777000166");
    // Each row after the first alters one thing in an otherwise good answer, so the message tells
    // which check refused it. The environment row takes a long piece, up to cStat 135, because a
    // bare tpAmb would match the batch's field first and leave the event's untouched.
    const QList<Caso> casos{
        {"bem formada", {}, {}, nullptr},
        // What it is about, of another letter.
        {"chave de outra nota", "<chNFe>" + CHAVE.toLatin1(), "<chNFe>" + outraChave,
         "A resposta do serviço é de outra nota (chave "},
        {"chave de outro emitente", "<chNFe>" + CHAVE.toLatin1(), "<chNFe>" + chaveDeOutroEmitente,
         "A resposta do serviço é de outra nota (chave 352612998887770001665"},
        {"outro emitente no retorno", "<tpEvento>", "<CNPJ>99888777000166</CNPJ><tpEvento>",
         "A resposta do serviço é de outro emitente (CNPJ 99888777000166)"},
        {"outro evento", "<tpEvento>110110", "<tpEvento>110111", "A resposta do serviço é de outro evento (110111, pedido 110110)"},
        {"outro numero da carta", "<nSeqEvento>1<", "<nSeqEvento>2<",
         "A resposta do serviço é de outra carta da nota (número 2, pedido 1)"},
        {"outro ambiente do evento", "<tpAmb>2</tpAmb><verAplic>T1</verAplic><cOrgao>35</cOrgao><cStat>135",
         "<tpAmb>1</tpAmb><verAplic>T1</verAplic><cOrgao>35</cOrgao><cStat>135",
         "A resposta do serviço é de outro ambiente (1, pedido 2)"},
        // Each field the table asks for, left out.
        {"sem chave", "<chNFe>" + CHAVE.toLatin1() + "</chNFe>", "", "não traz a chave da nota (retEvento/infEvento/chNFe)"},
        {"sem tipo do evento", "<tpEvento>110110</tpEvento>", "", "não traz o tipo do evento"},
        {"sem numero da carta", "<nSeqEvento>1</nSeqEvento>", "", "não traz o número da carta"},
        {"sem protocolo", "<nProt>135260000099999</nProt>", "", "não traz o protocolo"},
        {"sem data do registro", "<dhRegEvento>2026-12-14T10:20:30-03:00</dhRegEvento>", "",
         "não traz a data do registro"},
        {"sem ambiente do lote", "<idLote>1</idLote><tpAmb>2</tpAmb>", "<idLote>1</idLote>",
         "não traz o ambiente (tpAmb)"},
        {"sem status do evento", "<cStat>135</cStat>", "", "não traz o status do evento"},
        // Values outside their grammar.
        {"protocolo que nao e numero", "<nProt>135260000099999", "<nProt>13526000009999X",
         "traz o protocolo (retEvento/infEvento/nProt) fora do formato (\"13526000009999X\")"},
        {"data do registro sem fuso", "2026-12-14T10:20:30-03:00", "14/12/2026 10:20:30",
         "traz a data do registro (retEvento/infEvento/dhRegEvento) fora do formato"},
        {"chave curta", "<chNFe>" + CHAVE.toLatin1(), "<chNFe>" + CHAVE.toLatin1().left(43),
         "traz a chave da nota (retEvento/infEvento/chNFe) fora do formato"},
    };
    const QString falhou = QStringLiteral("Falha na chamada do WS...\r\r");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QByteArray corpo = retEnvEvento(135, "Evento registrado e vinculado a NF-e", "135260000099999");
        if (!c.de.isEmpty()) {
            // A piece that is no longer in the answer fails here, instead of leaving a well-formed
            // answer that the case would blame on the sender.
            ASSERT_TRUE(corpo.contains(c.de));
            // Replaces the first occurrence alone, by position; QByteArray's replace by value
            // would change every match, such as both tpAmb fields.
            corpo.replace(corpo.indexOf(c.de), c.de.size(), c.para);
        }
        ui::RoteiroAtivo roteiro;
        servidor_.responderCom([corpo](const ServidorHttpsTeste::Requisicao&) {
            ServidorHttpsTeste::Resposta r;
            r.corpo = corpo;
            return r;
        });
        auto f = form();
        f->btEnviaCCe->click();
        ASSERT_FALSE(roteiro.mostradas().empty());
        const QString texto = roteiro.mostradas().back().texto;
        // The registered case proves the unaltered answer is accepted, so the refusals below come
        // from the alterations. Its row, file and printed document are then removed, as the later
        // cases require that none exist.
        if (!c.motivo) {
            EXPECT_TRUE(texto.startsWith(QStringLiteral("Evento registrado e vinculado a NF-e"))) << texto.toStdString();
            ASSERT_EQ(eventosGravados().size(), 1);
            EXPECT_TRUE(QFile::exists(arquivoEvento()));
            EXPECT_EQ(saida_->documentos.size(), 1);
            conexao().executar(QStringLiteral("delete from xml_emitidos where dsCartaCorrecao = 'S'"));
            QFile::remove(arquivoEvento());
            saida_->documentos.clear();
            continue;
        }
        // Although HTTP is 200 and the event's status, where present, is 135, these answers are
        // told as a failed call and not as a rejection: the service refused nothing, but its
        // answer cannot be tied to this letter.
        EXPECT_TRUE(texto.startsWith(falhou)) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.motivo))) << texto.toStdString();
        EXPECT_TRUE(texto.endsWith(QStringLiteral("; nada foi gravado."))) << texto.toStdString();
        EXPECT_TRUE(eventosGravados().isEmpty()) << "no event row";
        EXPECT_FALSE(QFile::exists(arquivoEvento())) << "no month file";
        EXPECT_TRUE(saida_->documentos.isEmpty()) << "no letter printed";
        EXPECT_TRUE(f->btEnviaCCe->isEnabled());
        EXPECT_EQ(f->EdtLancto->text(), QStringLiteral("000321"));
    }
}

// Settings that cannot reach the service are told before anything is sent.
TEST_P(CartaCorrecaoNoServico, SemEnderecoOuCertificado) {
    // The server is given no answer for this test, and the context differs from form()'s in using
    // environment 1, for which the settings file has no address. The message has to name the
    // authorizer and the environment, so that the operator knows which setting to fill in.
    ui::RoteiroAtivo roteiro;
    TContextoCCe c;   // production: no address configured
    c.conexao = &conexao();
    c.pastaBase = pasta_.path();
    c.ambienteNFe = 1;
    c.autorizadorNFCe = &autorizador_;
    TFrmCartaCorrecao prod(c, criarEnvioCCe());
    prod.EdtLancto->setText(QStringLiteral("000321"));
    prod.btnLocalizarLancto->click();
    prod.edTextoCorrecao->setPlainText(QStringLiteral("CORRIGIR O ENDERECO DA ENTREGA"));
    prod.btEnviaCCe->click();
    EXPECT_EQ(roteiro.mostradas().back().texto,
              QStringLiteral("Falha na chamada do WS...\r\rEndereço do serviço de eventos não configurado para SVRS "
                             "(ambiente 1)."));
    EXPECT_TRUE(eventosGravados().isEmpty());
}

// A TEST_P case runs only through an instantiation; without this line the cases above would be
// compiled but not run.
INSTANCIAR_EM_CADA_BANCO(CartaCorrecaoNoServico);

// Checks the text functions on their own, with no server or database, on values the letter sent
// above does not reach.
TEST(EventoCartaCorrecao, TextosEIdentificador) {
    EXPECT_EQ(nfe::idEventoCartaCorrecao(CHAVE, 7), QStringLiteral("ID110110") + CHAVE + QStringLiteral("07"));
    // 2 for "ID", 6 for the event type, 44 for the key and 2 for the number make 54; a two-digit
    // number must not lengthen it.
    EXPECT_EQ(nfe::idEventoCartaCorrecao(CHAVE, 12).size(), 54);
    // With 0 the text loses its accents and its outer spaces; with 1 the accents stay. The terms
    // of use below follow the same switch, so the two texts of one event agree.
    EXPECT_EQ(correcaoDoEvento(QStringLiteral(" ENDEREÇO: AVENIDA SÃO JOÃO "), 0),
              QStringLiteral("ENDERECO: AVENIDA SAO JOAO"));
    EXPECT_EQ(correcaoDoEvento(QStringLiteral("ENDEREÇO"), 1), QStringLiteral("ENDEREÇO"));
    EXPECT_TRUE(condicaoDeUsoDoEvento(1).startsWith(QStringLiteral("A Carta de Correção é disciplinada pelo § 1º-A")));
    EXPECT_FALSE(condicaoDeUsoDoEvento(0).contains(QLatin1Char('\n')));
    nfe::EventoCartaCorrecao e;
    e.chave = CHAVE;
    // The offset is given in seconds, -10800, and must be written as -03:00, with the hour 9
    // padded to 09.
    e.dataHora = QDateTime(QDate(2026, 12, 14), QTime(9, 5, 0), Qt::OffsetFromUTC, -3 * 3600);
    // A literal carriage return would be read by an XML parser as a line feed, changing the text
    // after it was signed. Written as a character reference it survives parsing, and it is also
    // the form canonical XML uses.
    e.correcao = QStringLiteral("A\rB");
    const QByteArray inf = nfe::infEventoCartaCorrecao(e);
    EXPECT_TRUE(inf.contains("<dhEvento>2026-12-14T09:05:00-03:00</dhEvento>")) << inf.toStdString();
    EXPECT_TRUE(inf.contains("<xCorrecao>A&#xD;B</xCorrecao>"));
}

} // namespace

} // namespace arquivo_EnvioCCeTest
