// Off-line NFC-e resend against a local HTTPS service that asks for the
// issuer's client certificate, and the NFC-e number skip.

#include "fiscal/ReenvioNFCe.h"
#include "platform/Excecao.h"
#include "platform/db/OperacaoUnica.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/CaixaPeloProxy.h"
#include "tests/fixtures/FolgaDeCarga.h"
#include "tests/fixtures/ServidorHttpTeste.h"
#include "tests/fixtures/ServidorHttpsTeste.h"
#include "tests/sale/CenarioGravacao.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <thread>

#include "core/Embaralhador.h"
#include "fiscal/ConfiguracaoNFCe.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ReenvioNFCeTest {

namespace {

QString chave(int n) { return QStringLiteral("352612123456780001956500100000%1").arg(n, 14, 10, QLatin1Char('0')); }

// A stored note as the issuing program keeps it: declaration, the signed NFe
// with spacing that a rewrite would change.
QByteArray xmlArmazenado(int n) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
           "<infNFe  Id=\"NFe" + chave(n).toLatin1() + "\" versao=\"4.00\"><ide><mod>65</mod><nNF>" +
           QByteArray::number(n) + "</nNF></ide><emit><xNome>LOJA &amp; CIA</xNome></emit></infNFe>"
           "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignatureValue>QUJD\n==</SignatureValue>"
           "</Signature></NFe>";
}

void inserirNota(db::Conexao& c, int n, const QDateTime& emissao) {
    const QString lanc = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
    db::Query q(c);
    q.setSQL(QStringLiteral("insert into xml_emitidos (dsLancamento, cdPessoa, dsStatus, dsModelo, dtemissao, "
                            "chaveacesso, arquivo) values (:L, 10, 'E', '65', :D, :C, :X)"));
    q.param(QStringLiteral("L"), lanc);
    q.param(QStringLiteral("D"), emissao);
    q.param(QStringLiteral("C"), chave(n));
    q.param(QStringLiteral("X"), QString::fromUtf8(xmlArmazenado(n)));
    q.execSQL();
    q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dsModelo, dtEmissao) "
                            "values (:L, 10, 'E', '65', :D)"));
    q.param(QStringLiteral("L"), lanc);
    q.param(QStringLiteral("D"), emissao);
    q.execSQL();
}

QDateTime agora(db::Conexao& c) {
    db::Query q(c);
    q.setSQL(c.dialeto().sqlDataHoraServidor());
    q.open();
    return q.campo(QStringLiteral("datahora")).asDateTime();
}

QByteArray envelope(const QByteArray& corpo) {
    return "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
           "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\">" +
           corpo + "</nfeResultMsg></soap:Body></soap:Envelope>";
}

QByteArray protNFe(int n, int cStat, const QByteArray& nProt) {
    return "<protNFe versao=\"4.00\"><infProt Id=\"ID" + nProt + "\"><tpAmb>2</tpAmb><chNFe>" + chave(n).toLatin1() +
           "</chNFe><dhRecbto>2026-12-14T10:00:00-03:00</dhRecbto>" + (nProt.isEmpty() ? QByteArray() : QByteArray("<nProt>" + nProt + "</nProt>")) +
           "<cStat>" + QByteArray::number(cStat) + "</cStat><xMotivo>Motivo " + QByteArray::number(cStat) +
           "</xMotivo></infProt></protNFe>";
}

// The consultation's answer as the service gives it: the note's situation
// at the top, the authorisation's protNFe, and for a cancelled note the
// cancellation event with its own status and protocol.
QByteArray retConsSit(int n, int cStat, const char* xMotivo, const QByteArray& prot,
                      const QByteArray& eventos = {}) {
    return envelope("<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                    "<verAplic>SVRS202612101200</verAplic><cStat>" + QByteArray::number(cStat) + "</cStat><xMotivo>" +
                    xMotivo + "</xMotivo><cUF>35</cUF><dhRecbto>2026-12-14T10:05:00-03:00</dhRecbto><chNFe>" +
                    chave(n).toLatin1() + "</chNFe>" + prot + eventos + "</retConsSitNFe>");
}

QByteArray eventoCancelamento(int n, const QByteArray& nProtNota) {
    const QByteArray ch = chave(n).toLatin1();
    return "<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID110111" + ch +
           "01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ><chNFe>" + ch +
           "</chNFe><dhEvento>2026-12-14T10:03:00-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1"
           "</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Cancelamento"
           "</descEvento><nProt>" + nProtNota + "</nProt><xJust>Cliente desistiu da compra</xJust></detEvento>"
           "</infEvento></evento><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SVRS202612101200"
           "</verAplic><cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo>"
           "<chNFe>" + ch + "</chNFe><tpEvento>110111</tpEvento><xEvento>Cancelamento registrado</xEvento>"
           "<nSeqEvento>1</nSeqEvento><dhRegEvento>2026-12-14T10:03:30-03:00</dhRegEvento><nProt>E" + nProtNota +
           "</nProt></infEvento></retEvento></procEventoNFe>";
}

QByteArray retEnvi(int n, int cStat, const QByteArray& nProt) {
    return envelope("<retEnviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                    "<cStat>104</cStat><xMotivo>Lote processado</xMotivo>" +
                    protNFe(n, cStat, nProt) + "</retEnviNFe>");
}

// The sender's settings for the local HTTPS service: its client
// certificate, its authority, its authorisation and consultation addresses.
nfe::ConfiguracaoEnvio configuracaoDoServico(const ServidorHttpsTeste& servidor) {
    nfe::ConfiguracaoEnvio cfg;
    cfg.arquivoPkcs12 = servidor.arquivoPkcs12Cliente();
    cfg.senhaPkcs12 = ServidorHttpsTeste::senhaPkcs12();
    cfg.arquivoAutoridades = servidor.arquivoAutoridade();
    cfg.enderecos[QStringLiteral("SVRS|2|Autorizacao")] = servidor.url(QStringLiteral("/autorizacao"));
    cfg.enderecos[QStringLiteral("SVRS|2|Consulta")] = servidor.url(QStringLiteral("/consulta"));
    cfg.tempoLimiteMs = 1500;
    return cfg;
}

QByteArray protocolo(int n) { return QByteArray::number(135230000000000LL + n); }

// The service answering notes primeira.. primeira+quantas-1, each found by its
// key in the request (404 for any other): the note's authorisation with
// protocol protocolo(n), or, for a note settled by the consultation, 204 to
// its send and the consultation's "authorised" answer; `mudar` then changes
// the well-formed answer of the note's case.
std::function<ServidorHttpsTeste::Resposta(const ServidorHttpsTeste::Requisicao&)> respostaPorNota(
    int primeira, int quantas, std::function<bool(int caso)> pelaConsulta,
    std::function<void(int caso, QByteArray& corpo)> mudar) {
    return [=](const ServidorHttpsTeste::Requisicao& r) {
        ServidorHttpsTeste::Resposta resp;
        int i = -1;
        for (int k = 0; k < quantas; ++k)
            if (r.corpo.contains(chave(primeira + k).toLatin1())) i = k;
        if (i < 0) {
            resp.status = 404;
            return resp;
        }
        const int n = primeira + i;
        const bool consulta = r.alvo == "/consulta";
        if (pelaConsulta(i) && !consulta) {
            resp.corpo = retEnvi(n, 204, "");
            return resp;
        }
        resp.corpo = consulta ? retConsSit(n, 100, "Autorizado o uso da NF-e", protNFe(n, 100, protocolo(n)))
                              : retEnvi(n, 100, protocolo(n));
        mudar(i, resp.corpo);
        return resp;
    };
}

class ReenvioNFCe : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped()) return;
        ambiente_.pastaBase = pasta_.path();
        ambiente_.dataServidor = QDate(2023, 3, 15);
        ambiente_.ambienteNFe = 2;
    }
    QString arquivoDistribuicao(const QString& lanc) const {
        return pasta_.filePath(QStringLiteral("Nota Fiscal Eletrônica/Distribuição/03-2023/") + lanc +
                               QStringLiteral(".xml"));
    }
    QString marcador(int n) const {
        return pasta_.filePath(QStringLiteral("Nota Fiscal Eletrônica/Log(s)/03-2023/") + chave(n) +
                               QStringLiteral(".txt"));
    }
    QTemporaryDir pasta_;
    TAmbienteReenvio ambiente_;
};

TEST_P(ReenvioNFCe, RespostasDoServicoHttps) {
    ServidorHttpsTeste servidor;
    if (!servidor.indisponivel().isEmpty()) GTEST_FAIL() << servidor.indisponivel().toStdString();
    const nfe::ConfiguracaoEnvio cfg = configuracaoDoServico(servidor);

    // One note per answer: number -> (answer, status written or -1 for none).
    // A note the service already knows (204) is settled by the consultation,
    // whose situation is the answer's own status: 101 for a note cancelled
    // since, while its protNFe still holds the 100 of the authorisation.
    struct Caso {
        int n;
        const char* nome;
        int situacao;             // NRCOD_SIT written; -1 none
        QByteArray protocolo;
        int statusDoProtocolo;    // cStat of the protNFe kept with the note
    };
    const QList<Caso> casos{
        {1, "100", 0, "135230000000001", 100},
        {2, "204 e consulta 100", 0, "135230000000002", 100},
        {3, "301", 4, "135230000000003", 301},
        {4, "302", 4, "135230000000004", 302},
        {5, "204 e consulta 101 (cancelada)", 2, "135230000000005", 100},
        {6, "rejeicao 225", -1, "", 0},
        {7, "HTTP 500", -1, "", 0},
        {8, "falha SOAP", -1, "", 0},
        {9, "XML malformado", -1, "", 0},
        {10, "tempo esgotado", -1, "", 0},
        {11, "110", 4, "135230000000011", 110},
        {12, "204 e consulta 302 (denegada)", 4, "135230000000012", 302},
        {13, "150 (autorizada fora de prazo)", 0, "135230000000013", 150},
        {14, "204 e consulta 155 (cancelada fora de prazo)", 2, "135230000000014", 100},
        // An answer about another note, environment or issuer is never
        // recorded as this note's: the note stays pending, the failure counted.
        {15, "100 de outra nota", -1, "", 0},
        {16, "204 e consulta 100 de outra nota", -1, "", 0},
        {17, "100 de outro ambiente", -1, "", 0},
        {18, "204 e consulta 101 com evento de outro emitente", -1, "", 0},
    };
    const QDateTime hoje = agora(conexao());
    for (const Caso& c : casos) inserirNota(conexao(), c.n, hoje.addDays(-1));

    servidor.responderCom([&](const ServidorHttpsTeste::Requisicao& r) {
        ServidorHttpsTeste::Resposta resp;
        int n = 0;
        for (int i = 1; i <= 18; ++i)
            if (r.corpo.contains(chave(i).toLatin1())) n = i;
        const bool consulta = r.alvo == "/consulta";
        switch (n) {
        case 1: resp.corpo = retEnvi(1, 100, "135230000000001"); break;
        case 2:
            resp.corpo = consulta ? retConsSit(2, 100, "Autorizado o uso da NF-e", protNFe(2, 100, "135230000000002"))
                                  : retEnvi(2, 204, "");
            break;
        case 3: resp.corpo = retEnvi(3, 301, "135230000000003"); break;
        case 4: resp.corpo = retEnvi(4, 302, "135230000000004"); break;
        case 5:
            resp.corpo = consulta ? retConsSit(5, 101, "Cancelamento de NF-e homologado", protNFe(5, 100, "135230000000005"),
                                               eventoCancelamento(5, "135230000000005"))
                                  : retEnvi(5, 204, "");
            break;
        case 6: resp.corpo = retEnvi(6, 225, ""); break;
        case 7: resp.status = 500; resp.corpo = "erro interno"; break;
        case 8:
            resp.status = 500;
            resp.corpo = "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><soap:Fault>"
                         "<soap:Reason><soap:Text>Servidor ocupado</soap:Text></soap:Reason></soap:Fault></soap:Body>"
                         "</soap:Envelope>";
            break;
        case 9: resp.corpo = "<soap:Envelope><soap:Body><retEnviNFe>"; break;
        case 10: resp.semResposta = true; break;
        case 11: resp.corpo = retEnvi(11, 110, "135230000000011"); break;
        case 12:
            resp.corpo = consulta ? retConsSit(12, 302, "Uso Denegado: Irregularidade fiscal do destinatario",
                                               protNFe(12, 302, "135230000000012"))
                                  : retEnvi(12, 204, "");
            break;
        case 13: resp.corpo = retEnvi(13, 150, "135230000000013"); break;
        case 14:
            resp.corpo = consulta ? retConsSit(14, 155, "Cancelamento homologado fora de prazo",
                                               protNFe(14, 100, "135230000000014"), eventoCancelamento(14, "135230000000014"))
                                  : retEnvi(14, 204, "");
            break;
        case 15: resp.corpo = retEnvi(99, 100, "135230000000015"); break;
        case 16:
            resp.corpo = consulta ? retConsSit(99, 100, "Autorizado o uso da NF-e", protNFe(99, 100, "135230000000016"))
                                  : retEnvi(16, 204, "");
            break;
        case 17: resp.corpo = retEnvi(17, 100, "135230000000017").replace("<tpAmb>2</tpAmb>", "<tpAmb>1</tpAmb>"); break;
        case 18:
            resp.corpo = consulta ? retConsSit(18, 101, "Cancelamento de NF-e homologado", protNFe(18, 100, "135230000000018"),
                                               eventoCancelamento(18, "135230000000018").replace("<CNPJ>12345678000195</CNPJ>",
                                                                                     "<CNPJ>99888777000166</CNPJ>"))
                                  : retEnvi(18, 204, "");
            break;
        default: resp.status = 404;
        }
        return resp;
    });

    nfe::TEnvioNFCeSoap envio(cfg);
    TReenvioNFCe reenvio(conexao(), envio, ambiente_);
    const TRelatorioReenvio r = reenvio.executar(0);
    EXPECT_EQ(r.encontradas, 18);
    EXPECT_EQ(r.autorizadas, 3);
    EXPECT_EQ(r.denegadas, 4);
    EXPECT_EQ(r.canceladas, 2);
    EXPECT_EQ(r.falhas, 9);
    const QString texto = r.texto();
    for (int n : {6, 7, 8, 9, 10, 15, 16, 17, 18}) EXPECT_TRUE(texto.contains(chave(n))) << n;
    for (int n : {15, 16})
        EXPECT_TRUE(texto.contains(chave(n) + QStringLiteral(": a resposta do serviço é de outra nota (chave ") +
                                   chave(99) + QLatin1Char(')')))
            << texto.toStdString();
    EXPECT_TRUE(texto.contains(chave(17) + QStringLiteral(": a resposta do serviço é de outro ambiente (1, pedido 2)")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(chave(18) + QStringLiteral(": a resposta do serviço é de outro emitente (CNPJ "
                                                          "99888777000166)")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("status 225"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Servidor ocupado"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("HTTP 500"))) << texto.toStdString();

    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString lanc = QStringLiteral("%1").arg(c.n, 6, 10, QLatin1Char('0'));
        const QStringList lancto = cenario_gravacao::linhas(conexao(), QStringLiteral("select COALESCE(NRPROTOCOLO, '-'), "
                                                                    "COALESCE(NRCOD_SIT, -1) from Lancto where "
                                                                    "dsLancamento = '%1'").arg(lanc));
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select nrProtocolo, nrCod_Sit, arquivo from xml_emitidos where dsLancamento = :L"));
        q.param(QStringLiteral("L"), lanc);
        q.open();
        if (c.situacao < 0) {
            EXPECT_EQ(lancto, QStringList{QStringLiteral("-|-1")});
            EXPECT_TRUE(q.campo(0).isNull());
            EXPECT_EQ(q.campo(2).asString().toUtf8(), xmlArmazenado(c.n));
            EXPECT_FALSE(QFile::exists(marcador(c.n)));
            EXPECT_FALSE(QFile::exists(arquivoDistribuicao(lanc)));
            continue;
        }
        EXPECT_EQ(lancto, QStringList{QString::fromLatin1(c.protocolo) + QStringLiteral("|") + QString::number(c.situacao)});
        EXPECT_EQ(q.campo(0).asString(), QString::fromLatin1(c.protocolo));
        EXPECT_EQ(q.campo(1).asInteger(), c.situacao);
        // nfeProc of the stored NFe, byte for byte, and the answer's protNFe.
        const QByteArray esperado = "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">" +
                                    nfe::elementoNFe(xmlArmazenado(c.n)) +
                                    protNFe(c.n, c.statusDoProtocolo, c.protocolo) +
                                    "</nfeProc>";
        EXPECT_EQ(q.campo(2).asString().toUtf8(), esperado);
        EXPECT_TRUE(QFile::exists(marcador(c.n)));
        QFile dist(arquivoDistribuicao(lanc));
        ASSERT_TRUE(dist.open(QIODevice::ReadOnly));
        EXPECT_EQ(dist.readAll(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + esperado);
    }

    // What went on the wire: certificate, SOAP 1.2 action, enviNFe, the NFe untouched.
    ASSERT_FALSE(servidor.requisicoes.isEmpty());
    const auto& req = servidor.requisicoes.first();
    EXPECT_EQ(req.certificadoDoCliente.subjectInfo(QSslCertificate::CommonName).value(0),
              QStringLiteral("EMITENTE DE TESTE"));
    EXPECT_EQ(req.cabecalhos.value("content-type"),
              "application/soap+xml; charset=utf-8; "
              "action=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4/nfeAutorizacaoLote\"");
    EXPECT_TRUE(req.corpo.contains("<soap12:Envelope"));
    EXPECT_TRUE(req.corpo.contains(QByteArray("<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                              "<idLote>1</idLote><indSinc>1</indSinc>" +
                                              nfe::elementoNFe(xmlArmazenado(1)) + "</enviNFe>")));

    // A note that is settled leaves the waiting set: a second run sends only the failures.
    servidor.requisicoes.clear();
    servidor.responderCom([](const ServidorHttpsTeste::Requisicao&) {
        ServidorHttpsTeste::Resposta r;
        r.status = 500;
        return r;
    });
    EXPECT_EQ(reenvio.executar(0).encontradas, 9);
}

// What the authorisation's and the consultation's answers must carry, what
// must be the note's (its key, so its issuer, and the environment) and how
// each value reads, through the sender and the local HTTPS service: an
// answer that leaves out a field of its table, names another note or
// environment, or carries a value outside its grammar writes nothing, keeps
// the note pending and is counted and told; the well-formed answer is
// recorded.
TEST_P(ReenvioNFCe, TabelasDasRespostasHttps) {
    ServidorHttpsTeste servidor;
    if (!servidor.indisponivel().isEmpty()) GTEST_FAIL() << servidor.indisponivel().toStdString();
    const nfe::ConfiguracaoEnvio cfg = configuracaoDoServico(servidor);
    using Mudanca = std::function<void(QByteArray& corpo, const QByteArray& chave, const QByteArray& protocolo)>;
    struct Caso {
        const char* nome;
        bool consulta;       // the send answers 204 and the consultation's answer is the one changed
        Mudanca mudar;       // what changes in the well-formed answer (none: it stays well formed)
        const char* motivo;  // nullptr: recorded
    };
    const auto troca = [](QByteArray de, QByteArray para) -> Mudanca {
        return [de, para](QByteArray& corpo, const QByteArray&, const QByteArray&) { corpo.replace(de, para); };
    };
    const QList<Caso> casos{
        {"autorizacao bem formada", false, {}, nullptr},
        {"autorizacao sem ambiente", false, troca("<tpAmb>2</tpAmb><cStat>104", "<cStat>104"),
         "não traz o ambiente (tpAmb)"},
        {"autorizacao sem status", false, troca("<cStat>104</cStat>", ""), "não traz o status (cStat)"},
        {"protocolo sem ambiente", false, troca("<tpAmb>2</tpAmb><chNFe>", "<chNFe>"),
         "não traz o ambiente do protocolo (protNFe/infProt/tpAmb)"},
        {"protocolo sem chave", false,
         [](QByteArray& corpo, const QByteArray& ch, const QByteArray&) { corpo.replace(QByteArray("<chNFe>" + ch + "</chNFe>"), ""); },
         "não traz a chave da nota (protNFe/infProt/chNFe)"},
        {"protocolo sem numero", false,
         [](QByteArray& corpo, const QByteArray&, const QByteArray& p) { corpo.replace(QByteArray("<nProt>" + p + "</nProt>"), ""); },
         "não traz o protocolo (protNFe/infProt/nProt)"},
        {"protocolo de outro ambiente", false, troca("<tpAmb>2</tpAmb><chNFe>", "<tpAmb>1</tpAmb><chNFe>"),
         "é de outro ambiente (1, pedido 2)"},
        {"protocolo que nao e numero", false, troca("<nProt>1352", "<nProt>P352"),
         "traz o protocolo (protNFe/infProt/nProt) fora do formato"},
        {"status que nao e numero", false, troca("<cStat>100", "<cStat>1OO"),
         "traz o status da nota (protNFe/infProt/cStat) fora do formato (\"1OO\")"},
        {"consulta bem formada", true, {}, nullptr},
        {"consulta sem chave", true,
         [](QByteArray& corpo, const QByteArray& ch, const QByteArray&) {
             corpo.replace(QByteArray("</dhRecbto><chNFe>" + ch + "</chNFe><protNFe"), "</dhRecbto><protNFe");
         },
         "não traz a chave da nota (chNFe)"},
        {"consulta sem ambiente", true, troca("<tpAmb>2</tpAmb><verAplic>", "<verAplic>"),
         "não traz o ambiente (tpAmb)"},
        {"consulta sem ambiente algum", true, troca("<tpAmb>2</tpAmb>", ""), "não traz o ambiente (tpAmb)"},
        {"consulta de outra nota", true, troca("</dhRecbto><chNFe>352612", "</dhRecbto><chNFe>352611"),
         "é de outra nota (chave 352611"},
    };
    const QDateTime hoje = agora(conexao());
    const int primeira = 41;
    for (int i = 0; i < casos.size(); ++i) inserirNota(conexao(), primeira + i, hoje.addDays(-1));
    servidor.responderCom(respostaPorNota(primeira, casos.size(), [&](int i) { return casos[i].consulta; },
                                          [&](int i, QByteArray& corpo) {
                                              const int n = primeira + i;
                                              if (casos[i].mudar) casos[i].mudar(corpo, chave(n).toLatin1(), protocolo(n));
                                          }));
    nfe::TEnvioNFCeSoap envio(cfg);
    TReenvioNFCe reenvio(conexao(), envio, ambiente_);
    const TRelatorioReenvio r = reenvio.executar(0);
    EXPECT_EQ(r.encontradas, casos.size());
    const QString texto = r.texto();
    int recusadas = 0;
    for (int i = 0; i < casos.size(); ++i) {
        const Caso& c = casos[i];
        SCOPED_TRACE(c.nome);
        const int n = primeira + i;
        const QString lanc = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
        const QStringList lancto = cenario_gravacao::linhas(conexao(), QStringLiteral("select COALESCE(NRPROTOCOLO, '-') from Lancto "
                                                                    "where dsLancamento = '%1'").arg(lanc));
        const QStringList xml = cenario_gravacao::linhas(conexao(), QStringLiteral("select COALESCE(nrProtocolo, '-') from "
                                                                 "xml_emitidos where dsLancamento = '%1'").arg(lanc));
        if (!c.motivo) {
            EXPECT_EQ(lancto, QStringList{QString::fromLatin1(protocolo(n))});
            EXPECT_EQ(xml, QStringList{QString::fromLatin1(protocolo(n))});
            EXPECT_TRUE(QFile::exists(marcador(n)));
            continue;
        }
        ++recusadas;
        EXPECT_EQ(lancto, QStringList{QStringLiteral("-")}) << "nothing written";
        EXPECT_EQ(xml, QStringList{QStringLiteral("-")}) << "still pending";
        EXPECT_FALSE(QFile::exists(marcador(n)));
        EXPECT_FALSE(QFile::exists(arquivoDistribuicao(lanc)));
        // Told, the note named, the reason in our words.
        const qsizetype linha = texto.indexOf(chave(n) + QStringLiteral(": a resposta do serviço "));
        if (linha < 0) {
            ADD_FAILURE() << "not told: " << texto.toStdString();
            continue;
        }
        const QString motivo = texto.mid(linha, texto.indexOf(QLatin1Char('\r'), linha) - linha);
        EXPECT_TRUE(motivo.contains(QString::fromUtf8(c.motivo))) << motivo.toStdString();
        EXPECT_TRUE(motivo.endsWith(QStringLiteral("; nada foi gravado"))) << motivo.toStdString();
    }
    EXPECT_EQ(r.falhas, recusadas);
    EXPECT_EQ(r.autorizadas, casos.size() - recusadas);
}

// The authorised XML kept with the note carries the protocol the answer
// gives about it, not another text that reads like a protocol and comes
// first in the answer's bytes (one in a SOAP header, in a comment, in the
// consultation's header); a comment holding the protocol's closing tag does
// not cut it short: the note stored and filed is the note's with its own
// protocol, whole.
TEST_P(ReenvioNFCe, ProtocoloGuardadoEODaPropriaResposta) {
    ServidorHttpsTeste servidor;
    if (!servidor.indisponivel().isEmpty()) GTEST_FAIL() << servidor.indisponivel().toStdString();
    const nfe::ConfiguracaoEnvio cfg = configuracaoDoServico(servidor);
    const QByteArray alheio = protNFe(98, 100, "135230000000098");
    using Mudar = std::function<QByteArray(const QByteArray& corpo)>;
    struct Caso {
        const char* nome;
        bool consulta;   // the send answers 204 and the consultation's answer is the one changed
        Mudar mudar;
    };
    const auto antesDoCorpo = [alheio](const QByteArray& corpo) {
        return QByteArray(corpo).replace("<soap:Body>", QByteArray("<soap:Header>" + alheio + "</soap:Header><soap:Body>"));
    };
    const auto emComentario = [alheio](const QByteArray& corpo) {
        return QByteArray(corpo).replace("<protNFe", QByteArray("<!-- " + alheio + " --><protNFe"));
    };
    const QList<Caso> casos{
        {"autorizacao com outro protocolo no cabecalho", false, Mudar(antesDoCorpo)},
        {"autorizacao com outro protocolo num comentario", false, Mudar(emComentario)},
        {"consulta com outro protocolo no cabecalho", true, Mudar(antesDoCorpo)},
        {"protocolo cortado por um comentario", false,
         Mudar([](const QByteArray& corpo) {
             return QByteArray(corpo).replace("<cStat>100</cStat>", "<!-- </protNFe> --><cStat>100</cStat>");
         })},
    };
    const QDateTime hoje = agora(conexao());
    const int primeira = 61;
    for (int i = 0; i < casos.size(); ++i) inserirNota(conexao(), primeira + i, hoje.addDays(-1));
    servidor.responderCom(respostaPorNota(primeira, casos.size(), [&](int i) { return casos[i].consulta; },
                                          [&](int i, QByteArray& corpo) { corpo = casos[i].mudar(corpo); }));
    nfe::TEnvioNFCeSoap envio(cfg);
    TReenvioNFCe reenvio(conexao(), envio, ambiente_);
    const TRelatorioReenvio r = reenvio.executar(0);
    EXPECT_EQ(r.encontradas, casos.size());
    EXPECT_EQ(r.autorizadas, casos.size()) << r.texto().toStdString();
    for (int i = 0; i < casos.size(); ++i) {
        const Caso& c = casos[i];
        SCOPED_TRACE(c.nome);
        const int n = primeira + i;
        const QString lanc = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select COALESCE(nrProtocolo, '-'), arquivo from xml_emitidos where dsLancamento = :L"));
        q.param(QStringLiteral("L"), lanc);
        q.open();
        EXPECT_EQ(q.campo(0).asString(), QString::fromLatin1(protocolo(n)));
        const QByteArray esperado = "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">" +
                                    nfe::elementoNFe(xmlArmazenado(n)) + protNFe(n, 100, protocolo(n)) + "</nfeProc>";
        EXPECT_EQ(q.campo(1).asString(), QString::fromUtf8(esperado));
        QFile dist(arquivoDistribuicao(lanc));
        ASSERT_TRUE(dist.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(dist.readAll()), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") +
                                                         QString::fromUtf8(esperado));
    }
}

// The consultation's status and the protocol it carries tell one story: an
// authorised or cancelled note carries the authorisation's protocol, a
// denied one the denial's. An answer whose protocol says otherwise (a note
// "authorised" with a denial's protocol, "denied" with an authorisation's)
// is not recorded.
TEST_P(ReenvioNFCe, ConsultaComStatusEProtocoloQueNaoCombinam) {
    ServidorHttpsTeste servidor;
    if (!servidor.indisponivel().isEmpty()) GTEST_FAIL() << servidor.indisponivel().toStdString();
    const struct {
        const char* nome;
        int status;             // the consultation's
        int statusDoProtocolo;  // its protNFe's
        int situacao;           // recorded NRCOD_SIT, -1: nothing recorded
    } casos[] = {
        {"autorizada com protocolo de autorização", 100, 100, SIT_REGULAR},
        {"cancelada com protocolo de autorização", 101, 100, SIT_CANCELADO},
        {"denegada com protocolo de denegação", 302, 302, SIT_DENEGADO},
        {"autorizada com protocolo de denegação", 100, 302, -1},
        {"denegada com protocolo de autorização", 302, 100, -1},
        {"cancelada com protocolo de denegação", 101, 110, -1},
    };
    const int primeira = 81;
    const int quantos = static_cast<int>(std::size(casos));
    const QDateTime hoje = agora(conexao());
    for (int i = 0; i < quantos; ++i) inserirNota(conexao(), primeira + i, hoje.addDays(-1));
    servidor.responderCom([&](const ServidorHttpsTeste::Requisicao& r) {
        ServidorHttpsTeste::Resposta resp;
        for (int k = 0; k < quantos; ++k) {
            const int n = primeira + k;
            if (!r.corpo.contains(chave(n).toLatin1())) continue;
            resp.corpo = r.alvo == "/consulta"
                             ? retConsSit(n, casos[k].status, "Situacao", protNFe(n, casos[k].statusDoProtocolo, protocolo(n)))
                             : retEnvi(n, 204, "");
            return resp;
        }
        resp.status = 404;
        return resp;
    });
    nfe::TEnvioNFCeSoap envio(configuracaoDoServico(servidor));
    TReenvioNFCe reenvio(conexao(), envio, ambiente_);
    const TRelatorioReenvio r = reenvio.executar(0);
    const QString texto = r.texto();
    for (int i = 0; i < quantos; ++i) {
        SCOPED_TRACE(casos[i].nome);
        const int n = primeira + i;
        const QString lanc = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
        const QStringList lancto = cenario_gravacao::linhas(conexao(), QStringLiteral("select COALESCE(NRPROTOCOLO, '-'), "
                                                                    "COALESCE(NRCOD_SIT, -1) from Lancto where "
                                                                    "dsLancamento = '%1'").arg(lanc));
        if (casos[i].situacao < 0) {
            EXPECT_EQ(lancto, QStringList{QStringLiteral("-|-1")});
            EXPECT_FALSE(QFile::exists(arquivoDistribuicao(lanc)));
            EXPECT_TRUE(texto.contains(chave(n) + QStringLiteral(": a resposta do serviço traz a situação %1 da nota "
                                                                 "com um protocolo de status %2; nada foi gravado")
                                                      .arg(casos[i].status)
                                                      .arg(casos[i].statusDoProtocolo)))
                << texto.toStdString();
            continue;
        }
        EXPECT_EQ(lancto, QStringList{QString::fromLatin1(protocolo(n)) + QLatin1Char('|') +
                                      QString::number(casos[i].situacao)});
    }
    EXPECT_EQ(r.falhas, 3);
}

TEST_P(ReenvioNFCe, CertificadoELigacaoRecusados) {
    ServidorHttpsTeste servidor;
    if (!servidor.indisponivel().isEmpty()) GTEST_FAIL() << servidor.indisponivel().toStdString();
    inserirNota(conexao(), 1, agora(conexao()));
    struct Caso {
        const char* nome;
        QString pkcs12;
        QString senha;
        QString url;
    } casos[] = {
        {"certificado de outra autoridade", servidor.arquivoPkcs12Estranho(), ServidorHttpsTeste::senhaPkcs12(),
         servidor.url(QStringLiteral("/autorizacao"))},
        {"senha errada", servidor.arquivoPkcs12Cliente(), QStringLiteral("errada"),
         servidor.url(QStringLiteral("/autorizacao"))},
        {"ligação recusada", servidor.arquivoPkcs12Cliente(), ServidorHttpsTeste::senhaPkcs12(),
         QStringLiteral("https://127.0.0.1:%1/autorizacao").arg(ServidorHttpTeste::portaFechada())},
    };
    servidor.responderCom([](const ServidorHttpsTeste::Requisicao&) {
        ServidorHttpsTeste::Resposta r;
        r.corpo = retEnvi(1, 100, "135230000000001");
        return r;
    });
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        nfe::ConfiguracaoEnvio cfg;
        cfg.arquivoPkcs12 = c.pkcs12;
        cfg.senhaPkcs12 = c.senha;
        cfg.arquivoAutoridades = servidor.arquivoAutoridade();
        cfg.enderecos[QStringLiteral("SVRS|2|Autorizacao")] = c.url;
        cfg.tempoLimiteMs = 3000;
        nfe::TEnvioNFCeSoap envio(cfg);
        TReenvioNFCe reenvio(conexao(), envio, ambiente_);
        const TRelatorioReenvio r = reenvio.executar(0);
        EXPECT_EQ(r.falhas, 1);
        EXPECT_EQ(r.autorizadas, 0);
        // The password never shows in the report.
        EXPECT_FALSE(r.texto().contains(c.senha));
    }
    EXPECT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select COALESCE(nrProtocolo, '-') from xml_emitidos")),
              QStringList{QStringLiteral("-")});
}

// A sender of the test's own for the runs on the worker thread.
class EnvioFalso : public nfe::IEnvioNFCe {
public:
    std::function<void(int)> antes;
    std::atomic_int enviadas{0};
    nfe::RespostaSefaz enviar(const QByteArray& xml, const QString&, int) override {
        const int n = ++enviadas;
        if (antes) antes(n);
        nfe::RespostaSefaz r;
        const QString versao = nfe::versaoDoLeiaute(xml);
        r.cStat = 100;
        r.nProt = QStringLiteral("P%1").arg(n);
        const qsizetype id = xml.indexOf("Id=\"NFe");
        r.chaves << QString::fromLatin1(xml.mid(id + 7, 44));
        r.protNFe = "<protNFe versao=\"" + versao.toLatin1() + "\"><infProt><nProt>" + r.nProt.toLatin1() +
                    "</nProt><cStat>100</cStat></infProt></protNFe>";
        return r;
    }
    nfe::RespostaSefaz consultar(const QString&, const QString&, const QString&, int) override { return {}; }
};

// Notes whose rows are not both issued ('E'; the till keeps its own launches
// as 'F', with no model) are never sent and are reported apart; an issued
// note is sent once, and counted only when both its rows took the protocol.
TEST_P(ReenvioNFCe, SoNotasEmitidasNasDuasTabelasEContadasPeloQueFoiGravado) {
    struct Caso {
        int n;
        const char* nome;
        const char* statusXml;
        const char* statusLancto;   // null: no launch
        const char* modeloLancto;   // null: NULL
        int linhasXml;
        bool enviada;
    };
    const Caso casos[] = {
        {1, "emitida nas duas", "E", "E", "65", 1, true},
        {2, "lançamento do caixa ('F', sem modelo)", "E", "F", nullptr, 1, false},
        {3, "xml_emitidos em 'F'", "F", "E", "65", 1, false},
        {4, "sem lançamento", "E", nullptr, nullptr, 1, false},
        {5, "lançamento 'E' de outro modelo", "E", "E", "55", 1, false},
        {6, "duas linhas à espera", "E", "E", "65", 2, true},
        {7, "xml_emitidos sem status", nullptr, "E", "65", 1, false},
    };
    const QDateTime ontem = agora(conexao()).addDays(-1);
    for (const Caso& c : casos) {
        const QString lanc = QStringLiteral("%1").arg(c.n, 6, 10, QLatin1Char('0'));
        for (int k = 0; k < c.linhasXml; ++k) {
            db::Query q(conexao());
            q.setSQL(QStringLiteral("insert into xml_emitidos (dsLancamento, cdPessoa, dsStatus, dsModelo, dtemissao, "
                                    "chaveacesso, arquivo) values (:L, 10, :S, '65', :D, :C, :X)"));
            q.param(QStringLiteral("L"), lanc);
            q.param(QStringLiteral("S"), c.statusXml ? QVariant(QString::fromLatin1(c.statusXml)) : QVariant());
            q.param(QStringLiteral("D"), ontem);
            q.param(QStringLiteral("C"), chave(c.n));
            q.param(QStringLiteral("X"), QString::fromUtf8(xmlArmazenado(c.n)));
            q.execSQL();
        }
        if (c.statusLancto) {
            db::Query q(conexao());
            q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dsModelo, dtEmissao) "
                                    "values (:L, 10, :S, :M, :D)"));
            q.param(QStringLiteral("L"), lanc);
            q.param(QStringLiteral("S"), QString::fromLatin1(c.statusLancto));
            q.param(QStringLiteral("M"), c.modeloLancto ? QVariant(QString::fromLatin1(c.modeloLancto)) : QVariant());
            q.param(QStringLiteral("D"), ontem);
            q.execSQL();
        }
    }
    EnvioFalso envio;
    TReenvioNFCe reenvio(conexao(), envio, ambiente_);
    const TRelatorioReenvio r = reenvio.executar(0);
    EXPECT_EQ(envio.enviadas, 2);
    EXPECT_EQ(r.encontradas, 2);
    EXPECT_EQ(r.autorizadas, 2);
    EXPECT_EQ(r.falhas, 0);
    EXPECT_EQ(r.foraDoStatus, 5);
    const QString texto = r.texto();
    EXPECT_TRUE(texto.contains(QStringLiteral("Autorizadas: 2"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Fora do status 'E' (não enviadas): 5"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(chave(2) + QStringLiteral(" (lançamento 000002): xml_emitidos 'E', Lancto 'F'")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(chave(4) + QStringLiteral(" (lançamento 000004): xml_emitidos 'E', sem lançamento")))
        << texto.toStdString();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString lanc = QStringLiteral("%1").arg(c.n, 6, 10, QLatin1Char('0'));
        const QStringList xml = cenario_gravacao::linhas(conexao(), QStringLiteral("select COALESCE(nrProtocolo, '-') from xml_emitidos "
                                                                 "where dsLancamento = '%1'").arg(lanc));
        const QStringList lancto = cenario_gravacao::linhas(conexao(), QStringLiteral("select COALESCE(NRPROTOCOLO, '-') from Lancto "
                                                                    "where dsLancamento = '%1'").arg(lanc));
        const QString protocolo = c.enviada ? QStringLiteral("P%1").arg(c.n == 1 ? 1 : 2) : QStringLiteral("-");
        EXPECT_EQ(xml, QStringList(c.linhasXml, protocolo));
        EXPECT_EQ(lancto, c.statusLancto ? QStringList{protocolo} : QStringList{});
        EXPECT_EQ(QFile::exists(marcador(c.n)), c.enviada);
    }
    // A second run sends nothing again.
    const TRelatorioReenvio outra = reenvio.executar(0);
    EXPECT_EQ(envio.enviadas, 2);
    EXPECT_EQ(outra.encontradas, 0);
    EXPECT_EQ(outra.foraDoStatus, 5);
}

// A launch whose waiting rows hold two different notes (access keys): the
// answer about one would be written back onto the other's row as well, and
// the launch holds one protocol; neither is sent, both stay waiting, and the
// report names the launch and its keys (before, the first was sent and its
// protocol and XML stored on both rows).
TEST_P(ReenvioNFCe, LancamentoComDuasNotasAEsperaNaoEnviaNenhuma) {
    const QDateTime ontem = agora(conexao()).addDays(-1);
    inserirNota(conexao(), 8, ontem);
    inserirNota(conexao(), 10, ontem);
    {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into xml_emitidos (dsLancamento, cdPessoa, dsStatus, dsModelo, dtemissao, "
                                "chaveacesso, arquivo) values ('000008', 10, 'E', '65', :D, :C, :X)"));
        q.param(QStringLiteral("D"), ontem.addSecs(60));
        q.param(QStringLiteral("C"), chave(9));
        q.param(QStringLiteral("X"), QString::fromUtf8(xmlArmazenado(9)));
        q.execSQL();
    }
    EnvioFalso envio;
    TReenvioNFCe reenvio(conexao(), envio, ambiente_);
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        const TRelatorioReenvio r = reenvio.executar(0);
        EXPECT_EQ(envio.enviadas, 1) << "only launch 000010";
        EXPECT_EQ(r.encontradas, vez == 1 ? 1 : 0);
        EXPECT_EQ(r.comDuasNotas, 1);
        EXPECT_TRUE(r.texto().contains(QStringLiteral("Lançamentos com mais de uma nota à espera (não enviadas): 1")))
            << r.texto().toStdString();
        EXPECT_TRUE(r.texto().contains(QStringLiteral("lançamento 000008: notas à espera com chaves diferentes (") +
                                       chave(8) + QStringLiteral(", ") + chave(9) +
                                       QStringLiteral("); nenhuma foi enviada. Confira qual é a nota da venda.")))
            << r.texto().toStdString();
    }
    EXPECT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select COALESCE(nrProtocolo, '-') from xml_emitidos where "
                                               "dsLancamento = '000008'")),
              (QStringList{QStringLiteral("-"), QStringLiteral("-")}));
    EXPECT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select COALESCE(NRPROTOCOLO, '-') from Lancto where dsLancamento = "
                                               "'000008'")),
              QStringList{QStringLiteral("-")});
    EXPECT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select COALESCE(nrProtocolo, '-') from xml_emitidos where "
                                               "dsLancamento = '000010'")),
              QStringList{QStringLiteral("P1")});
}

// The distribution file is named by the launch number, and two notes can
// share one (a sale from a pre-sale keeps the pre-sale's number, the next
// sale on another till takes the counter's): the second note authorised in
// the month does not write over the first's file, which is kept aside under
// its key; the name holds the note sent last. The same note sent again
// writes over its own file.
TEST_P(ReenvioNFCe, DistribuicaoDeOutraNotaDoMesmoLancamentoNaoESobrescrita) {
    const QString pastaDist = pasta_.filePath(QStringLiteral("Nota Fiscal Eletrônica/Distribuição/03-2023"));
    const auto nfeProc = [](int n, const QByteArray& nProt) -> QByteArray {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
               "versao=\"4.00\">" + nfe::elementoNFe(xmlArmazenado(n)) + "<protNFe versao=\"4.00\"><infProt><nProt>" +
               nProt + "</nProt><cStat>100</cStat></infProt></protNFe></nfeProc>";
    };
    struct Caso {
        const char* nome;
        QByteArray antes;                        // 001001.xml before the run
        QList<std::pair<int, int>> notas;        // (note, person) of launch 001001, in the order sent
        QMap<QString, QByteArray> depois;        // the folder's files afterwards
    };
    const QList<Caso> casos{
        {"duas notas do lançamento na mesma corrida", {}, {{1, 10}, {2, 11}},
         {{QStringLiteral("001001.xml"), nfeProc(2, "P2")},
          {QStringLiteral("001001 - ") + chave(1) + QStringLiteral(".xml"), nfeProc(1, "P1")}}},
        {"a outra nota numa corrida anterior", nfeProc(3, "P0"), {{1, 10}},
         {{QStringLiteral("001001.xml"), nfeProc(1, "P1")},
          {QStringLiteral("001001 - ") + chave(3) + QStringLiteral(".xml"), nfeProc(3, "P0")}}},
        {"a mesma nota enviada de novo", nfeProc(1, "P0"), {{1, 10}},
         {{QStringLiteral("001001.xml"), nfeProc(1, "P1")}}},
        {"um arquivo que não é nota", QByteArray("<nota/>"), {{1, 10}},
         {{QStringLiteral("001001.xml"), nfeProc(1, "P1")},
          {QStringLiteral("001001 - anterior.xml"), QByteArray("<nota/>")}}},
    };
    const QDateTime ontem = agora(conexao()).addDays(-1);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conexao().executar(QStringLiteral("delete from xml_emitidos"));
        conexao().executar(QStringLiteral("delete from Lancto"));
        QDir(pastaDist).removeRecursively();
        if (!c.antes.isEmpty()) {
            QDir().mkpath(pastaDist);
            QFile f(QDir(pastaDist).filePath(QStringLiteral("001001.xml")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.antes);
        }
        int minuto = 0;
        for (const auto& [n, pessoa] : c.notas) {
            db::Query q(conexao());
            q.setSQL(QStringLiteral("insert into xml_emitidos (dsLancamento, cdPessoa, dsStatus, dsModelo, dtemissao, "
                                    "chaveacesso, arquivo) values ('001001', :P, 'E', '65', :D, :C, :X)"));
            q.param(QStringLiteral("P"), pessoa);
            q.param(QStringLiteral("D"), ontem.addSecs(60 * ++minuto));
            q.param(QStringLiteral("C"), chave(n));
            q.param(QStringLiteral("X"), QString::fromUtf8(xmlArmazenado(n)));
            q.execSQL();
            q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dsModelo, dtEmissao) "
                                    "values ('001001', :P, 'E', '65', :D)"));
            q.param(QStringLiteral("P"), pessoa);
            q.param(QStringLiteral("D"), ontem);
            q.execSQL();
        }
        EnvioFalso envio;
        TReenvioNFCe reenvio(conexao(), envio, ambiente_);
        const TRelatorioReenvio r = reenvio.executar(0);
        EXPECT_EQ(r.autorizadas, c.notas.size()) << r.texto().toStdString();
        QMap<QString, QByteArray> arquivos;
        for (const QString& a : QDir(pastaDist).entryList(QDir::Files)) {
            QFile f(QDir(pastaDist).filePath(a));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            arquivos[a] = f.readAll();
        }
        EXPECT_EQ(arquivos.keys(), c.depois.keys());
        for (auto i = c.depois.cbegin(); i != c.depois.cend(); ++i)
            EXPECT_EQ(QString::fromUtf8(arquivos.value(i.key())), QString::fromUtf8(i.value())) << i.key().toStdString();
    }
}

// Two tills resending, in the same instant, two notes of one launch number
// (of two people): each till's answer arrives with the other's, and both
// write the distribution file of the launch. Neither note's authorised XML
// may be lost from the folder (one under the launch's name, the other kept
// aside under its key), whatever the order of the two writes.
TEST_P(ReenvioNFCe, DoisCaixasGravamADistribuicaoDoMesmoLancamentoAoMesmoTempo) {
    constexpr int lancamentos = 25;
    const QString pastaDist = pasta_.filePath(QStringLiteral("Nota Fiscal Eletrônica/Distribuição/03-2023"));
    const QDateTime ontem = agora(conexao()).addDays(-1);
    // Launch 0020kk holds note 1kk of person 10 and note 2kk of person 11,
    // sent in that order.
    int minuto = 0;
    for (int k = 1; k <= lancamentos; ++k)
        for (int pessoa : {10, 11}) {
            const int n = (pessoa - 9) * 100 + k;
            const QString lanc = QStringLiteral("%1").arg(2000 + k, 6, 10, QLatin1Char('0'));
            db::Query q(conexao());
            q.setSQL(QStringLiteral("insert into xml_emitidos (dsLancamento, cdPessoa, dsStatus, dsModelo, dtemissao, "
                                    "chaveacesso, arquivo) values (:L, :P, 'E', '65', :D, :C, :X)"));
            q.param(QStringLiteral("L"), lanc);
            q.param(QStringLiteral("P"), pessoa);
            q.param(QStringLiteral("D"), ontem.addSecs(60 * ++minuto));
            q.param(QStringLiteral("C"), chave(n));
            q.param(QStringLiteral("X"), QString::fromUtf8(xmlArmazenado(n)));
            q.execSQL();
            q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dsModelo, dtEmissao) "
                                    "values (:L, :P, 'E', '65', :D)"));
            q.param(QStringLiteral("L"), lanc);
            q.param(QStringLiteral("P"), pessoa);
            q.param(QStringLiteral("D"), ontem);
            q.execSQL();
        }
    // Till 1 gets the answers about notes 1kk, till 2 about 2kk (the other's
    // time out); each answer waits for the other till's of the same launch.
    std::array<QSemaphore, lancamentos + 1> chegou1, chegou2;
    class Caixa : public nfe::IEnvioNFCe {
    public:
        Caixa(int meu, QSemaphore* eu, QSemaphore* outro) : meu_(meu), eu_(eu), outro_(outro) {}
        std::atomic_bool semPar{false};
        nfe::RespostaSefaz enviar(const QByteArray& xml, const QString&, int) override {
            const qsizetype id = xml.indexOf("Id=\"NFe");
            const QString ch = QString::fromLatin1(xml.mid(id + 7, 44));
            const int n = ch.right(6).toInt();
            if (n / 100 != meu_) throw Excecao(QStringLiteral("Tempo esgotado na comunicação com o serviço."));
            eu_[n % 100].release();
            if (!outro_[n % 100].tryAcquire(1, 20000)) semPar = true;
            nfe::RespostaSefaz r;
            r.cStat = 100;
            r.nProt = QStringLiteral("P%1").arg(n);
            r.chaves << ch;
            r.protNFe = "<protNFe versao=\"4.00\"><infProt><nProt>" + r.nProt.toLatin1() +
                        "</nProt><cStat>100</cStat></infProt></protNFe>";
            return r;
        }
        nfe::RespostaSefaz consultar(const QString&, const QString&, const QString&, int) override { return {}; }

    private:
        int meu_;
        QSemaphore* eu_;
        QSemaphore* outro_;
    };
    Caixa envio1(1, chegou1.data(), chegou2.data()), envio2(2, chegou2.data(), chegou1.data());
    auto conexao2 = banco().novaConexao(QStringLiteral("SegundoCaixa"));
    TRelatorioReenvio r1, r2;
    QString erro2;
    std::thread segundo([&] {
        try {
            TReenvioNFCe caixa2(*conexao2, envio2, ambiente_);
            r2 = caixa2.executar(0);
        } catch (const std::exception& e) {
            erro2 = QString::fromUtf8(e.what());
        }
    });
    TReenvioNFCe caixa1(conexao(), envio1, ambiente_);
    r1 = caixa1.executar(0);
    segundo.join();
    ASSERT_TRUE(erro2.isEmpty()) << erro2.toStdString();
    ASSERT_FALSE(envio1.semPar || envio2.semPar);
    EXPECT_EQ(r1.autorizadas, lancamentos) << r1.texto().toStdString();
    EXPECT_EQ(r2.autorizadas, lancamentos) << r2.texto().toStdString();
    // Every note's authorised XML is in the folder, the launch's two notes
    // in two files.
    QStringList perdidas;
    for (int k = 1; k <= lancamentos; ++k) {
        const QString lanc = QStringLiteral("%1").arg(2000 + k, 6, 10, QLatin1Char('0'));
        QStringList chaves;
        for (const QString& a : QDir(pastaDist).entryList({lanc + QStringLiteral("*.xml")}, QDir::Files)) {
            QFile f(QDir(pastaDist).filePath(a));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray xml = f.readAll();
            const qsizetype id = xml.indexOf("Id=\"NFe");
            chaves << (id < 0 ? QStringLiteral("(sem chave)") : QString::fromLatin1(xml.mid(id + 7, 44)));
            EXPECT_TRUE(xml.endsWith("</nfeProc>")) << a.toStdString();
        }
        chaves.sort();
        if (chaves != QStringList{chave(100 + k), chave(200 + k)})
            perdidas << lanc + QStringLiteral(": ") + chaves.join(QStringLiteral(", "));
    }
    EXPECT_TRUE(perdidas.isEmpty()) << perdidas.size() << " de " << lancamentos << " lançamentos:\n"
                                    << perdidas.join(QLatin1Char('\n')).toStdString();
}

// A waiting row whose stored XML is another note (its infNFe's key is not
// the row's): sent, the authoriser would authorise that other note, its
// answer be refused as another note's, and the authorisation never be
// recorded anywhere. It is not sent; the report names both keys. A stored
// XML without a key is not sent either.
TEST_P(ReenvioNFCe, XmlGuardadoDeOutraNotaNaoEEnviado) {
    const QDateTime ontem = agora(conexao()).addDays(-1);
    inserirNota(conexao(), 1, ontem);
    inserirNota(conexao(), 2, ontem);
    inserirNota(conexao(), 3, ontem);
    for (const auto& [lanc, xml] : {std::pair{"000002", xmlArmazenado(7)},
                                    std::pair{"000003", QByteArray("<NFe><infNFe versao=\"4.00\"/></NFe>")}}) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("update xml_emitidos set arquivo = :X where dsLancamento = :L"));
        q.param(QStringLiteral("X"), QString::fromUtf8(xml));
        q.param(QStringLiteral("L"), QString::fromLatin1(lanc));
        q.execSQL();
    }
    QStringList enviadas;
    EnvioFalso envio;
    struct Registro : nfe::IEnvioNFCe {
        EnvioFalso& dentro;
        QStringList& chaves;
        Registro(EnvioFalso& d, QStringList& c) : dentro(d), chaves(c) {}
        nfe::RespostaSefaz enviar(const QByteArray& xml, const QString& a, int t) override {
            nfe::RespostaSefaz r = dentro.enviar(xml, a, t);
            chaves << r.chaves;
            return r;
        }
        nfe::RespostaSefaz consultar(const QString& c, const QString& v, const QString& a, int t) override {
            return dentro.consultar(c, v, a, t);
        }
    } registro(envio, enviadas);
    TReenvioNFCe reenvio(conexao(), registro, ambiente_);
    const TRelatorioReenvio r = reenvio.executar(0);
    EXPECT_EQ(enviadas, QStringList{chave(1)});
    EXPECT_EQ(r.autorizadas, 1);
    EXPECT_EQ(r.falhas, 2);
    EXPECT_TRUE(r.texto().contains(chave(2) + QStringLiteral(": o XML guardado desta nota é de outra nota (chave ") +
                                   chave(7) + QStringLiteral("); nada foi enviado")))
        << r.texto().toStdString();
    EXPECT_TRUE(r.texto().contains(chave(3) + QStringLiteral(": o XML guardado desta nota não tem a chave de acesso; "
                                                             "nada foi enviado")))
        << r.texto().toStdString();
    EXPECT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select dsLancamento, COALESCE(nrProtocolo, '-') from xml_emitidos "
                                               "order by dsLancamento")),
              (QStringList{QStringLiteral("000001|P1"), QStringLiteral("000002|-"), QStringLiteral("000003|-")}));
}

// The other way round: one note (one access key) waiting under two launches
// (another number, or the same number under another person). Sent for each,
// the one authorisation would be recorded on two sales; neither is sent,
// the report names the note and its launches, and the launch beside them
// goes on.
TEST_P(ReenvioNFCe, NotaAEsperaEmDoisLancamentosNaoEEnviada) {
    const QDateTime ontem = agora(conexao()).addDays(-1);
    struct Caso {
        const char* nome;
        const char* lancamento;   // the second launch of note 8
        int pessoa;
        const char* lancamentos;  // as the report names them
    };
    const Caso casos[] = {
        {"outro número", "000009", 10, "000008 da pessoa 10, 000009 da pessoa 10"},
        {"o mesmo número de outra pessoa", "000008", 11, "000008 da pessoa 10, 000008 da pessoa 11"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conexao().executar(QStringLiteral("delete from xml_emitidos"));
        conexao().executar(QStringLiteral("delete from Lancto"));
        inserirNota(conexao(), 8, ontem);
        inserirNota(conexao(), 10, ontem);
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into xml_emitidos (dsLancamento, cdPessoa, dsStatus, dsModelo, dtemissao, "
                                "chaveacesso, arquivo) values (:L, :P, 'E', '65', :D, :C, :X)"));
        q.param(QStringLiteral("L"), QString::fromLatin1(c.lancamento));
        q.param(QStringLiteral("P"), c.pessoa);
        q.param(QStringLiteral("D"), ontem.addSecs(60));
        q.param(QStringLiteral("C"), chave(8));
        q.param(QStringLiteral("X"), QString::fromUtf8(xmlArmazenado(8)));
        q.execSQL();
        q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dsModelo, dtEmissao) "
                                "values (:L, :P, 'E', '65', :D)"));
        q.param(QStringLiteral("L"), QString::fromLatin1(c.lancamento));
        q.param(QStringLiteral("P"), c.pessoa);
        q.param(QStringLiteral("D"), ontem);
        q.execSQL();

        EnvioFalso envio;
        TReenvioNFCe reenvio(conexao(), envio, ambiente_);
        const TRelatorioReenvio r = reenvio.executar(0);
        EXPECT_EQ(envio.enviadas, 1) << "only launch 000010";
        EXPECT_EQ(r.encontradas, 1);
        EXPECT_TRUE(r.texto().contains(QStringLiteral("Notas à espera em mais de um lançamento (não enviadas): 1")))
            << r.texto().toStdString();
        EXPECT_TRUE(r.texto().contains(QStringLiteral("nota ") + chave(8) +
                                       QStringLiteral(": à espera nos lançamentos %1; nenhum foi enviado. Confira "
                                                      "qual é a venda da nota.")
                                           .arg(QLatin1String(c.lancamentos))))
            << r.texto().toStdString();
        EXPECT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select dsLancamento, cdPessoa, COALESCE(nrProtocolo, '-') from "
                                                   "xml_emitidos order by dsLancamento, cdPessoa")),
                  (QStringList{QStringLiteral("000008|10|-"), QString::fromLatin1(c.lancamento) +
                                                                  QStringLiteral("|%1|-").arg(c.pessoa),
                               QStringLiteral("000010|10|P1")}));
    }

    // The other launch also waits with another note (left out for that):
    // the note is still not sent under the launch beside.
    conexao().executar(QStringLiteral("delete from xml_emitidos"));
    conexao().executar(QStringLiteral("delete from Lancto"));
    inserirNota(conexao(), 8, ontem);
    inserirNota(conexao(), 9, ontem);
    db::Query q(conexao());
    q.setSQL(QStringLiteral("update xml_emitidos set dsLancamento = '000008' where chaveacesso = :C"));
    q.param(QStringLiteral("C"), chave(9));
    q.execSQL();
    q.setSQL(QStringLiteral("insert into xml_emitidos (dsLancamento, cdPessoa, dsStatus, dsModelo, dtemissao, "
                            "chaveacesso, arquivo) values ('000009', 10, 'E', '65', :D, :C, :X)"));
    q.param(QStringLiteral("D"), ontem);
    q.param(QStringLiteral("C"), chave(8));
    q.param(QStringLiteral("X"), QString::fromUtf8(xmlArmazenado(8)));
    q.execSQL();
    EnvioFalso envio;
    TReenvioNFCe reenvio(conexao(), envio, ambiente_);
    const TRelatorioReenvio r = reenvio.executar(0);
    EXPECT_EQ(envio.enviadas, 0);
    EXPECT_EQ(r.comDuasNotas, 1);
    EXPECT_EQ(r.emDoisLancamentos, 1);
    EXPECT_TRUE(r.texto().contains(QStringLiteral("nota ") + chave(8) +
                                   QStringLiteral(": à espera nos lançamentos 000008 da pessoa 10, 000009 da pessoa "
                                                  "10; nenhum foi enviado.")))
        << r.texto().toStdString();
}

// The silent resend of the partial closing takes the first 75 waiting rows.
// The two rules above look at every waiting row, not only the ones taken:
// a launch's second note, or a note's second launch, just past the limit
// still keeps both from being sent (else the write-back of the one sent
// would land on the other note's row, or the note be recorded on two sales
// at the next run).
TEST_P(ReenvioNFCe, RegrasDasNotasAEsperaOlhamAlemDoLimite) {
    const QDateTime ontem = agora(conexao()).addDays(-1);
    struct Caso {
        const char* nome;
        const char* segundoLancamento;   // the second row: key 9 under 000008, or key 8 under 000009
        int chaveDaSegunda;
    };
    const Caso casos[] = {
        {"lançamento com duas notas", "000008", 9},
        {"nota em dois lançamentos", "000009", 8},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conexao().executar(QStringLiteral("delete from xml_emitidos"));
        conexao().executar(QStringLiteral("delete from Lancto"));
        inserirNota(conexao(), 7, ontem.addSecs(-60));
        inserirNota(conexao(), 8, ontem);
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into xml_emitidos (dsLancamento, cdPessoa, dsStatus, dsModelo, dtemissao, "
                                "chaveacesso, arquivo) values (:L, 10, 'E', '65', :D, :C, :X)"));
        q.param(QStringLiteral("L"), QString::fromLatin1(c.segundoLancamento));
        q.param(QStringLiteral("D"), ontem.addSecs(60));
        q.param(QStringLiteral("C"), chave(c.chaveDaSegunda));
        q.param(QStringLiteral("X"), QString::fromUtf8(xmlArmazenado(c.chaveDaSegunda)));
        q.execSQL();
        if (QLatin1String(c.segundoLancamento) != QLatin1String("000008")) {
            q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dsModelo, dtEmissao) "
                                    "values (:L, 10, 'E', '65', :D)"));
            q.param(QStringLiteral("L"), QString::fromLatin1(c.segundoLancamento));
            q.param(QStringLiteral("D"), ontem);
            q.execSQL();
        }
        EnvioFalso envio;
        TReenvioNFCe reenvio(conexao(), envio, ambiente_);
        for (int vez = 1; vez <= 2; ++vez) {
            SCOPED_TRACE(vez);
            reenvio.executar(2);
            EXPECT_EQ(envio.enviadas, 1) << "only launch 000007";
        }
        EXPECT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select dsLancamento, COALESCE(nrProtocolo, '-') from xml_emitidos "
                                                   "order by dsLancamento, chaveacesso")),
                  (QStringList{QStringLiteral("000007|P1"), QStringLiteral("000008|-"),
                               QString::fromLatin1(c.segundoLancamento) + QStringLiteral("|-")}));
    }
}

// While a note is out, another waiting row of another note (key) comes to
// its launch (the issuing program stores one more): the write-back stamps
// the note's own rows only, by its key, never the other note's row with a
// protocol that is not its own.
TEST_P(ReenvioNFCe, GravacaoDoProtocoloSoNasLinhasDaPropriaNota) {
    const QDateTime ontem = agora(conexao()).addDays(-1);
    inserirNota(conexao(), 8, ontem);
    EnvioFalso envio;
    envio.antes = [&](int) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into xml_emitidos (dsLancamento, cdPessoa, dsStatus, dsModelo, dtemissao, "
                                "chaveacesso, arquivo) values ('000008', 10, 'E', '65', :D, :C, :X)"));
        q.param(QStringLiteral("D"), ontem);
        q.param(QStringLiteral("C"), chave(9));
        q.param(QStringLiteral("X"), QString::fromUtf8(xmlArmazenado(9)));
        q.execSQL();
    };
    TReenvioNFCe reenvio(conexao(), envio, ambiente_);
    const TRelatorioReenvio r = reenvio.executar(0);
    EXPECT_EQ(r.autorizadas, 1) << r.texto().toStdString();
    EXPECT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select chaveacesso, COALESCE(nrProtocolo, '-') from xml_emitidos "
                                               "order by chaveacesso")),
              (QStringList{chave(8) + QStringLiteral("|P1"), chave(9) + QStringLiteral("|-")}));
    // The other note's stored XML, its only copy, is its own still.
    db::Query q(conexao());
    q.setSQL(QStringLiteral("select arquivo from xml_emitidos where chaveacesso = :C"));
    q.param(QStringLiteral("C"), chave(9));
    q.open();
    EXPECT_EQ(q.campo(0).asString().toUtf8(), xmlArmazenado(9));
}

// The launch names its note's key (nrChvAcesso, when the issuing program
// wrote it): a waiting row of another key under it is not written back
// onto the launch (the launch would hold another note's protocol under its
// own key). The note fails, said as such, and stays waiting; a launch that
// names no key (NULL, or an empty or blank text another program leaves), or
// this one, takes it as before.
TEST_P(ReenvioNFCe, LancamentoDeOutraChaveNaoRecebeOProtocolo) {
    const QDateTime ontem = agora(conexao()).addDays(-1);
    struct Caso {
        const char* nome;
        std::optional<QString> chaveDoLancamento;   // nothing: NULL
        bool gravada;
    };
    const Caso casos[] = {
        {"sem chave no lançamento", std::nullopt, true},
        {"chave vazia", QStringLiteral(""), true},
        {"chave em branco de outro programa", QStringLiteral("   "), true},
        {"a chave da nota", chave(8), true},
        {"outra chave", chave(9), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conexao().executar(QStringLiteral("delete from xml_emitidos"));
        conexao().executar(QStringLiteral("delete from Lancto"));
        inserirNota(conexao(), 8, ontem);
        db::Query q(conexao());
        q.setSQL(QStringLiteral("update Lancto set nrChvAcesso = :C where dsLancamento = '000008'"));
        if (c.chaveDoLancamento)
            q.param(QStringLiteral("C"), *c.chaveDoLancamento);
        else
            q.paramNulo(QStringLiteral("C"));
        q.execSQL();
        EnvioFalso envio;
        TReenvioNFCe reenvio(conexao(), envio, ambiente_);
        const TRelatorioReenvio r = reenvio.executar(0);
        EXPECT_EQ(r.autorizadas, c.gravada ? 1 : 0);
        EXPECT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select COALESCE(NRPROTOCOLO, '-') from Lancto")),
                  QStringList{c.gravada ? QStringLiteral("P1") : QStringLiteral("-")});
        EXPECT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select COALESCE(nrProtocolo, '-') from xml_emitidos")),
                  QStringList{c.gravada ? QStringLiteral("P1") : QStringLiteral("-")});
        if (!c.gravada) {
            EXPECT_TRUE(r.texto().contains(chave(8) + QStringLiteral(": não foi possível gravar o protocolo P1: o "
                                                                     "lançamento 000008 da pessoa 10 é da nota de "
                                                                     "chave ") +
                                           chave(9)))
                << r.texto().toStdString();
        }
    }
}

// The write-back counts the rows it changed: a launch that left 'E' while
// its note was out, or an answer without the authorised XML.
TEST_P(ReenvioNFCe, GravacaoDoProtocoloConfereAsLinhas) {
    const QDateTime ontem = agora(conexao()).addDays(-1);
    for (int n = 1; n <= 2; ++n) inserirNota(conexao(), n, ontem);
    EnvioFalso envio;
    envio.antes = [&](int k) {
        // Another program takes launch 000001 out of 'E' while it is sent.
        if (k == 1) conexao().executar(QStringLiteral("update Lancto set dsStatus = 'F' where dsLancamento = '000001'"));
    };
    TReenvioNFCe reenvio(conexao(), envio, ambiente_);
    TRelatorioReenvio r = reenvio.executar(0);
    EXPECT_EQ(r.autorizadas, 1);
    EXPECT_EQ(r.falhas, 1);
    EXPECT_TRUE(r.texto().contains(chave(1) + QStringLiteral(": não foi possível gravar o protocolo P1: o lançamento "
                                                             "000001 da pessoa 10 não está emitido como NFC-e")))
        << r.texto().toStdString();
    // Nothing of it stays: neither table has its protocol, and no marker.
    EXPECT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select dsLancamento, COALESCE(nrProtocolo, '-') from xml_emitidos "
                                               "order by dsLancamento")),
              (QStringList{QStringLiteral("000001|-"), QStringLiteral("000002|P2")}));
    EXPECT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select dsLancamento, COALESCE(NRPROTOCOLO, '-') from Lancto "
                                               "order by dsLancamento")),
              (QStringList{QStringLiteral("000001|-"), QStringLiteral("000002|P2")}));
    EXPECT_FALSE(QFile::exists(marcador(1)));

    // An answer with the protocol but no authorised XML: the waiting row
    // takes the protocol (its stored XML stays), so the note is not sent again.
    inserirNota(conexao(), 3, ontem);
    struct SemXml : EnvioFalso {
        nfe::RespostaSefaz enviar(const QByteArray& xml, const QString& a, int t) override {
            nfe::RespostaSefaz r = EnvioFalso::enviar(xml, a, t);
            r.protNFe.clear();
            return r;
        }
    } semXml;
    TReenvioNFCe outro(conexao(), semXml, ambiente_);
    r = outro.executar(0);
    EXPECT_EQ(r.autorizadas, 1);
    EXPECT_EQ(semXml.enviadas, 1);
    db::Query q(conexao());
    q.setSQL(QStringLiteral("select nrProtocolo, arquivo from xml_emitidos where dsLancamento = '000003'"));
    q.open();
    EXPECT_EQ(q.campo(0).asString(), QStringLiteral("P1"));
    EXPECT_EQ(q.campo(1).asString().toUtf8(), xmlArmazenado(3));
    EXPECT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select NRPROTOCOLO from Lancto where dsLancamento = '000003'")),
              QStringList{QStringLiteral("P1")});
    EXPECT_EQ(outro.executar(0).encontradas, 0);
    EXPECT_EQ(semXml.enviadas, 1);
}

// The authoriser as two tills meet it: every answer about a note carries
// that note's one protocol, whoever asks.
class Autorizador : public nfe::IEnvioNFCe {
public:
    std::function<void(int)> comANotaFora;   // runs while note n is out
    int enviadas = 0;
    static QString protocolo(const QString& chave) { return QStringLiteral("135") + chave.right(12); }
    nfe::RespostaSefaz enviar(const QByteArray& xml, const QString&, int) override {
        ++enviadas;
        const qsizetype id = xml.indexOf("Id=\"NFe");
        const QString ch = QString::fromLatin1(xml.mid(id + 7, 44));
        if (comANotaFora) comANotaFora(ch.right(6).toInt());
        nfe::RespostaSefaz r;
        r.cStat = 100;
        r.nProt = protocolo(ch);
        r.chaves << ch;
        r.protNFe = "<protNFe versao=\"4.00\"><infProt><chNFe>" + ch.toLatin1() + "</chNFe><nProt>" +
                    r.nProt.toLatin1() + "</nProt><cStat>100</cStat></infProt></protNFe>";
        return r;
    }
    nfe::RespostaSefaz consultar(const QString&, const QString&, const QString&, int) override { return {}; }
};

// Two tills resend the same waiting notes: the other till writes them back
// while this one has them out. Each note gets its protocol once, and this
// till reports them authorised (by the other till), not as failures; a note
// the other till settled with another protocol is still a failure.
TEST_P(ReenvioNFCe, DoisCaixasNasMesmasNotasGravamUmaVezSemFalhaFalsa) {
    const QDateTime ontem = agora(conexao()).addDays(-1);
    for (int n = 1; n <= 3; ++n) inserirNota(conexao(), n, ontem);
    auto outroCaixa = banco().novaConexao(QStringLiteral("OutroCaixa"));
    Autorizador doOutro;
    // The other till gets no answer about note 3.
    doOutro.comANotaFora = [](int n) {
        if (n == 3) throw Excecao(QStringLiteral("Tempo esgotado na comunicação com o serviço."));
    };
    TReenvioNFCe outro(*outroCaixa, doOutro, ambiente_);
    TRelatorioReenvio doOutroCaixa;
    Autorizador deste;
    deste.comANotaFora = [&](int n) {
        if (n != 1) return;
        doOutroCaixa = outro.executar(0);
        // Note 3 is settled meanwhile with a protocol this till's answer does not carry.
        outroCaixa->executar(QStringLiteral("update xml_emitidos set nrProtocolo = '999' where dsLancamento = '000003'"));
        outroCaixa->executar(QStringLiteral("update Lancto set NRPROTOCOLO = '999' where dsLancamento = '000003'"));
    };
    TReenvioNFCe este(conexao(), deste, ambiente_);
    const TRelatorioReenvio r = este.executar(0);
    EXPECT_EQ(doOutroCaixa.autorizadas, 2);
    EXPECT_EQ(doOutroCaixa.falhas, 1);
    EXPECT_EQ(deste.enviadas, 3);
    EXPECT_EQ(r.encontradas, 3);
    EXPECT_EQ(r.autorizadas, 2) << r.texto().toStdString();
    EXPECT_EQ(r.falhas, 1) << r.texto().toStdString();
    const QString texto = r.texto();
    for (int n = 1; n <= 2; ++n)
        EXPECT_TRUE(texto.contains(chave(n) + QStringLiteral(": protocolo %1 já gravado por outro caixa")
                                                  .arg(Autorizador::protocolo(chave(n)))))
            << texto.toStdString();
    EXPECT_TRUE(texto.contains(chave(3) + QStringLiteral(": não foi possível gravar o protocolo"))) << texto.toStdString();
    EXPECT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select dsLancamento, nrProtocolo from xml_emitidos order by dsLancamento")),
              (QStringList{QStringLiteral("000001|") + Autorizador::protocolo(chave(1)),
                           QStringLiteral("000002|") + Autorizador::protocolo(chave(2)), QStringLiteral("000003|999")}));
    EXPECT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select dsLancamento, NRPROTOCOLO from Lancto order by dsLancamento")),
              (QStringList{QStringLiteral("000001|") + Autorizador::protocolo(chave(1)),
                           QStringLiteral("000002|") + Autorizador::protocolo(chave(2)), QStringLiteral("000003|999")}));
    for (int n = 1; n <= 2; ++n) EXPECT_TRUE(QFile::exists(marcador(n))) << n;
    EXPECT_FALSE(QFile::exists(marcador(3)));
}

TEST_P(ReenvioNFCe, LimiteJanelaDe31DiasEMensagens) {
    const QDateTime hoje = agora(conexao());
    for (int n = 1; n <= 80; ++n) inserirNota(conexao(), n, hoje.addDays(-1));
    inserirNota(conexao(), 90, hoje.addDays(-30));
    inserirNota(conexao(), 91, hoje.addDays(-32));
    auto envio = std::make_shared<EnvioFalso>();
    auto criar = [envio]() -> std::unique_ptr<nfe::IEnvioNFCe> {
        struct Ponte : nfe::IEnvioNFCe {
            std::shared_ptr<EnvioFalso> e;
            nfe::RespostaSefaz enviar(const QByteArray& x, const QString& a, int t) override { return e->enviar(x, a, t); }
            nfe::RespostaSefaz consultar(const QString& c, const QString& v, const QString& a, int t) override {
                return e->consultar(c, v, a, t);
            }
        };
        auto p = std::make_unique<Ponte>();
        p->e = envio;
        return p;
    };
    ui::RoteiroAtivo roteiro;
    // The partial closing: silent, at most 75.
    TRelatorioReenvio r = enviarNFCeOffLine(0, banco().stringConexao(), criar, ambiente_);
    EXPECT_EQ(r.encontradas, 75);
    EXPECT_EQ(r.autorizadas, 75);
    EXPECT_TRUE(roteiro.mostradas().empty());
    // The menu: the rest, with its report; the note of 32 days ago is not tried.
    r = enviarNFCeOffLine(1, banco().stringConexao(), criar, ambiente_);
    EXPECT_EQ(r.encontradas, 6);
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_TRUE(roteiro.mostradas().back().texto.contains(QStringLiteral("Autorizadas: 6")));
    EXPECT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select dsLancamento from xml_emitidos where nrProtocolo is null")),
              QStringList{QStringLiteral("000091")});
    // Nothing left: only the warning.
    enviarNFCeOffLine(1, banco().stringConexao(), criar, ambiente_);
    EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("Não foi encontrado nenhuma nota off-line na base de dados!"));
    enviarNFCeOffLine(0, banco().stringConexao(), criar, ambiente_);
    EXPECT_EQ(roteiro.mostradas().size(), 2u);
}

// The window keeps painting while a note waits on the service, and the run
// stops between notes when asked.
TEST_P(ReenvioNFCe, JanelaRespondeECancelamentoEntreNotas) {
    const QDateTime hoje = agora(conexao());
    for (int n = 1; n <= 3; ++n) inserirNota(conexao(), n, hoje.addDays(-1));
    struct Janela : QWidget {
        std::atomic_int pinturas{0};
        void paintEvent(QPaintEvent*) override { ++pinturas; }
    } janela;
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    const int antes = janela.pinturas;
    QSemaphore liberar;
    std::atomic_bool cancelado{false};
    std::atomic_bool pintouDuranteOEnvio{false};
    auto criar = [&]() -> std::unique_ptr<nfe::IEnvioNFCe> {
        auto e = std::make_unique<EnvioFalso>();
        e->antes = [&](int n) {
            if (n != 1) return;
            // The first note waits until the window has painted again.
            QMetaObject::invokeMethod(&janela, [&] { janela.repaint(); liberar.release(); }, Qt::QueuedConnection);
            pintouDuranteOEnvio = liberar.tryAcquire(1, 30000);
            cancelado = true;
        };
        return e;
    };
    int progresso = 0;
    const TRelatorioReenvio r = enviarNFCeOffLine(0, banco().stringConexao(), criar, ambiente_, &cancelado,
                                                  [&](int feitas, int) { progresso = feitas; });
    EXPECT_TRUE(pintouDuranteOEnvio);
    EXPECT_GT(janela.pinturas, antes);
    EXPECT_TRUE(r.interrompido);
    EXPECT_EQ(r.autorizadas, 1);
    EXPECT_EQ(progresso, 1);
}

// From the menu: a progress window whose "Cancelar" stops the run after the
// note in hand; the report says so.
TEST_P(ReenvioNFCe, ProgressoComCancelamento) {
    const QDateTime hoje = agora(conexao());
    for (int n = 1; n <= 3; ++n) inserirNota(conexao(), n, hoje.addDays(-1));
    QSemaphore cancelou;
    auto criar = [&]() -> std::unique_ptr<nfe::IEnvioNFCe> {
        auto e = std::make_unique<EnvioFalso>();
        e->antes = [&](int n) {
            if (n != 1) return;
            // The operator presses "Cancelar" while the first note is out.
            QMetaObject::invokeMethod(qApp, [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible())
                        for (QPushButton* b : p->findChildren<QPushButton*>())
                            if (b->text() == QStringLiteral("Cancelar")) b->click();
                cancelou.release();
            }, Qt::QueuedConnection);
            cancelou.tryAcquire(1, 30000);
        };
        return e;
    };
    ui::RoteiroAtivo roteiro;
    const TRelatorioReenvio r = enviarNFCeOffLine(1, banco().stringConexao(), criar, ambiente_);
    EXPECT_TRUE(r.interrompido);
    EXPECT_EQ(r.autorizadas, 1);
    EXPECT_EQ(r.ultimaChave, chave(1));
    EXPECT_EQ(r.ultimoProtocolo, QStringLiteral("P1"));
    EXPECT_EQ(r.ultimoXmlEnviado.toUtf8(), xmlArmazenado(1));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_TRUE(roteiro.mostradas()[0].texto.contains(QStringLiteral("Envio interrompido pelo operador.")));
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(qobject_cast<QProgressDialog*>(w) && w->isVisible());
}

TEST_P(ReenvioNFCe, PularNumeracao) {
    conexao().executar(QStringLiteral("insert into sequencialNFC (nrSerie, nrNFC) values ('1', 41)"));
    ui::RoteiroAtivo roteiro;
    EXPECT_TRUE(pularNumeroNFCe(conexao(), QStringLiteral("1"), true));
    EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("Alterado o numero da próxima NFC-e com sucesso"));
    EXPECT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select nrNFC from sequencialNFC")), QStringList{QStringLiteral("42")});
    // A series without a row is a failure, not a success.
    EXPECT_FALSE(pularNumeroNFCe(conexao(), QStringLiteral("2"), true));
    EXPECT_TRUE(roteiro.mostradas().back().texto.startsWith(
        QStringLiteral("Não foi possível alterar a numeração da próxima NFC-e. Motivo: ")));
    EXPECT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select nrNFC from sequencialNFC")), QStringList{QStringLiteral("42")});
    const auto n = roteiro.mostradas().size();
    EXPECT_FALSE(pularNumeroNFCe(conexao(), QStringLiteral("2"), false));
    EXPECT_EQ(roteiro.mostradas().size(), n);
}

// A COMMIT whose answer is lost: it reached the server or it did not.
const struct CorteDoCommit {
    const char* nome;
    ProxyPostgres::Corte corte;
    bool chegou;
} CORTES_DO_COMMIT[] = {{"o COMMIT chegou", ProxyPostgres::Corte::DepoisDeChegar, true},
                        {"o COMMIT não chegou", ProxyPostgres::Corte::AntesDeChegar, false}};

// A PostgreSQL database of its own and the till's connection to it through
// the proxy, open and waiting a second for an answer, for a case to cut one.
// Where no PostgreSQL server is at hand the test is skipped (a failure where
// the suite requires one).
struct CaixaComRespostaCortada {
    BancoDeTeste banco{db::Motor::PostgreSQL};
    std::unique_ptr<ProxyPostgres> proxy;
    std::unique_ptr<db::Conexao> caixa;

    void preparar() {
        if (!banco.indisponivel().isEmpty()) {
            if (BancoDeTeste::postgresExigido()) FAIL() << banco.indisponivel().toStdString();
            GTEST_SKIP() << banco.indisponivel().toStdString();
        }
        proxy = proxyNaFrente(banco.stringConexao());
        ASSERT_TRUE(proxy->indisponivel().isEmpty()) << proxy->indisponivel().toStdString();
        caixa = caixaPeloProxy(banco.stringConexao(), *proxy);
        caixa->definirTempoLimite(1);
        caixa->abrir();
    }
};

// The write-back's COMMIT with its answer lost, on PostgreSQL through the
// proxy: a COMMIT that reached the server stored the protocol, and the note
// is reported authorised (with its marker), never as not sent; one that never
// reached it leaves the note waiting, reported as not sent, and the next run
// stores it once.
TEST(ReenvioNFCePeloProxy, RespostaDoCommitPerdidaContadaPeloQueFoiGravado) {
    for (const CorteDoCommit& c : CORTES_DO_COMMIT) {
        SCOPED_TRACE(c.nome);
        CaixaComRespostaCortada t;
        ASSERT_NO_FATAL_FAILURE(t.preparar());
        if (IsSkipped()) return;
        const QDateTime ontem = agora(t.banco.conexao()).addDays(-1);
        for (int n = 1; n <= 2; ++n) inserirNota(t.banco.conexao(), n, ontem);

        QTemporaryDir pasta;
        TAmbienteReenvio ambiente;
        ambiente.pastaBase = pasta.path();
        ambiente.dataServidor = QDate(2023, 3, 15);
        ambiente.ambienteNFe = 2;
        const auto marcador = [&](int n) {
            return pasta.filePath(QStringLiteral("Nota Fiscal Eletrônica/Log(s)/03-2023/") + chave(n) +
                                  QStringLiteral(".txt"));
        };
        Autorizador autorizador;
        TReenvioNFCe reenvio(*t.caixa, autorizador, ambiente);
        t.proxy->cortarNo("COMMIT", c.corte);
        const TRelatorioReenvio r = reenvio.executar(0);
        ASSERT_EQ(t.proxy->cortesFeitos(), 1);
        EXPECT_EQ(autorizador.enviadas, 2);
        EXPECT_EQ(r.autorizadas, c.chegou ? 2 : 1) << r.texto().toStdString();
        EXPECT_EQ(r.falhas, c.chegou ? 0 : 1) << r.texto().toStdString();
        EXPECT_FALSE(r.texto().contains(QStringLiteral("outro caixa"))) << r.texto().toStdString();
        EXPECT_EQ(QFile::exists(marcador(1)), c.chegou);
        EXPECT_TRUE(QFile::exists(marcador(2)));
        const QString p1 = Autorizador::protocolo(chave(1));
        const QString p2 = Autorizador::protocolo(chave(2));
        const QString primeira = QStringLiteral("000001|") + (c.chegou ? p1 : QStringLiteral("-"));
        for (const char* tabela : {"xml_emitidos", "Lancto"})
            EXPECT_EQ(cenario_gravacao::linhas(t.banco.conexao(),
                             QStringLiteral("select dsLancamento, COALESCE(nrProtocolo, '-') from %1 "
                                            "order by dsLancamento")
                                 .arg(QString::fromLatin1(tabela))),
                      (QStringList{primeira, QStringLiteral("000002|") + p2}))
                << tabela;

        // The next run sends only what is still waiting, and stores it once.
        const TRelatorioReenvio depois = reenvio.executar(0);
        EXPECT_EQ(depois.encontradas, c.chegou ? 0 : 1);
        EXPECT_EQ(autorizador.enviadas, c.chegou ? 2 : 3);
        EXPECT_EQ(cenario_gravacao::linhas(t.banco.conexao(), QStringLiteral("select COUNT(*) from xml_emitidos where nrProtocolo = '%1'")
                                              .arg(p1)),
                  QStringList{QStringLiteral("1")});
    }
}

// The write-back's COMMIT frozen (PostgreSQL through the proxy, which holds
// it unanswered until the till's command time-out gives up), then the server
// committing late, or never. What the report says of the note is what
// became of it: stored, authorised with its marker; not stored (the look-up
// ended the session that held the COMMIT, which the server then never
// runs), not sent, and the next run stores it once; the server out of reach
// for the look-up, not known (no marker), and the COMMIT that then arrives
// late stores it, so the next run finds nothing to send. The next note goes
// on in every case.
TEST(ReenvioNFCePeloProxy, CommitCongeladoDitoComoFoi) {
    using C = ProxyPostgres::Corte;
    enum class Fim { Gravada, NaoGravada, NaoSabida };
    const struct {
        const char* nome;
        C corte;
        bool foraDoAr;   // the server out of reach for the look-up
        Fim fim;
    } casos[] = {
        {"o servidor grava quando o caixa desiste", C::RetidoAteDesistir, false, Fim::Gravada},
        {"o servidor receberia o COMMIT depois da consulta", C::Retido, false, Fim::NaoGravada},
        {"servidor fora do alcance na consulta, grava depois", C::Retido, true, Fim::NaoSabida},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        BancoDeTeste banco(db::Motor::PostgreSQL);
        if (!banco.indisponivel().isEmpty()) {
            if (BancoDeTeste::postgresExigido()) FAIL() << banco.indisponivel().toStdString();
            GTEST_SKIP() << banco.indisponivel().toStdString();
        }
        const std::unique_ptr<ProxyPostgres> proxy = proxyNaFrente(banco.stringConexao());
        ASSERT_TRUE(proxy->indisponivel().isEmpty()) << proxy->indisponivel().toStdString();
        const std::unique_ptr<db::Conexao> caixa = caixaPeloProxy(banco.stringConexao(), *proxy);
        caixa->definirTempoLimite(1);
        caixa->definirTempoDeComando(1000);
        caixa->abrir();
        const QDateTime ontem = agora(banco.conexao()).addDays(-1);
        for (int n = 1; n <= 2; ++n) inserirNota(banco.conexao(), n, ontem);

        QTemporaryDir pasta;
        TAmbienteReenvio ambiente;
        ambiente.pastaBase = pasta.path();
        ambiente.dataServidor = QDate(2023, 3, 15);
        ambiente.ambienteNFe = 2;
        const auto marcador = [&](int n) {
            return pasta.filePath(QStringLiteral("Nota Fiscal Eletrônica/Log(s)/03-2023/") + chave(n) +
                                  QStringLiteral(".txt"));
        };
        Autorizador autorizador;
        // Once note 1 is settled and note 2 is out: the server back in reach,
        // and the held COMMIT sent to it late.
        autorizador.comANotaFora = [&](int n) {
            if (n != 2) return;
            proxy->recusarConexoes(false);
            proxy->soltarRetido();
        };
        TReenvioNFCe reenvio(*caixa, autorizador, ambiente);
        proxy->cortarNo("COMMIT", c.corte);
        // The till's own connection is open already; only new ones (the
        // look-up's) are refused.
        proxy->recusarConexoes(c.foraDoAr);
        const TRelatorioReenvio r = reenvio.executar(0);
        proxy->recusarConexoes(false);
        ASSERT_EQ(proxy->cortesFeitos(), 1);
        EXPECT_EQ(autorizador.enviadas, 2);
        const QString p1 = Autorizador::protocolo(chave(1));
        const QString p2 = Autorizador::protocolo(chave(2));
        // Whatever the server does with the held COMMIT is done (bounded).
        const bool gravadaNoFim = c.fim == Fim::Gravada || c.fim == Fim::NaoSabida;
        const QString consulta = QStringLiteral("select COUNT(*) from xml_emitidos where nrProtocolo = '%1'").arg(p1);
        for (QDeadlineTimer prazo(10000); gravadaNoFim && !prazo.hasExpired() &&
                                          cenario_gravacao::linhas(banco.conexao(), consulta) != QStringList{QStringLiteral("1")};)
            QThread::msleep(20);
        // The held COMMIT sent late has its answer (or its session ended).
        ASSERT_TRUE(proxy->esperarRespostasPendentes()) << "o COMMIT retido ficou sem resposta";

        const QString texto = r.texto();
        EXPECT_EQ(r.autorizadas, c.fim == Fim::Gravada ? 2 : 1) << texto.toStdString();
        EXPECT_EQ(r.falhas, c.fim == Fim::NaoGravada ? 1 : 0) << texto.toStdString();
        EXPECT_EQ(r.semConfirmacao, c.fim == Fim::NaoSabida ? 1 : 0) << texto.toStdString();
        EXPECT_EQ(texto.contains(QStringLiteral("Não enviadas: 1")), c.fim == Fim::NaoGravada) << texto.toStdString();
        if (c.fim == Fim::NaoSabida) {
            EXPECT_TRUE(texto.contains(QStringLiteral("Sem confirmação da gravação: 1"))) << texto.toStdString();
            EXPECT_TRUE(texto.contains(chave(1) + QStringLiteral(": Não foi possível confirmar se o protocolo ") + p1 +
                                       QStringLiteral(" foi gravado.")))
                << texto.toStdString();
        }
        EXPECT_EQ(QFile::exists(marcador(1)), c.fim == Fim::Gravada);
        EXPECT_TRUE(QFile::exists(marcador(2)));
        const QString primeira = QStringLiteral("000001|") + (gravadaNoFim ? p1 : QStringLiteral("-"));
        for (const char* tabela : {"xml_emitidos", "Lancto"})
            EXPECT_EQ(cenario_gravacao::linhas(banco.conexao(), QStringLiteral("select dsLancamento, COALESCE(nrProtocolo, '-') from %1 "
                                                             "order by dsLancamento")
                                                  .arg(QString::fromLatin1(tabela))),
                      (QStringList{primeira, QStringLiteral("000002|") + p2}))
                << tabela;

        // The next run sends only what is still waiting, and stores it once.
        autorizador.comANotaFora = {};
        const TRelatorioReenvio depois = reenvio.executar(0);
        EXPECT_EQ(depois.encontradas, gravadaNoFim ? 0 : 1);
        EXPECT_EQ(depois.falhas, 0) << depois.texto().toStdString();
        EXPECT_EQ(cenario_gravacao::linhas(banco.conexao(), consulta), QStringList{QStringLiteral("1")});
    }
}

// From the menu, with the program's connection bounds: the write-back's
// COMMIT frozen (held by the proxy, unanswered) is given up within the
// command time-out and settled by its key, and the report says the note was
// not sent; the held COMMIT that reaches the server late then never runs
// (its session was ended). The run's own connection had no bound: it waited
// for the server, however long.
TEST(ReenvioNFCePeloProxy, DoMenuOCommitCongeladoTerminaNoPrazoEDito) {
    BancoDeTeste banco(db::Motor::PostgreSQL);
    if (!banco.indisponivel().isEmpty()) {
        if (BancoDeTeste::postgresExigido()) FAIL() << banco.indisponivel().toStdString();
        GTEST_SKIP() << banco.indisponivel().toStdString();
    }
    const std::unique_ptr<ProxyPostgres> proxy = proxyNaFrente(banco.stringConexao());
    ASSERT_TRUE(proxy->indisponivel().isEmpty()) << proxy->indisponivel().toStdString();
    inserirNota(banco.conexao(), 1, agora(banco.conexao()).addDays(-1));
    QTemporaryDir pasta;
    TAmbienteReenvio ambiente;
    ambiente.pastaBase = pasta.path();
    ambiente.dataServidor = QDate(2023, 3, 15);
    ambiente.ambienteNFe = 2;
    ambiente.tempoDeComando = 1000;
    ambiente.esperaPorBloqueio = 1000;
    const int limite = ambiente.tempoDeComando + db::margemDaConsulta() + FOLGA_DE_CARGA_MS;
    // A server that ends its wait only well past the bound.
    QTimer tarde;
    tarde.setSingleShot(true);
    QObject::connect(&tarde, &QTimer::timeout, [&proxy] { proxy->soltarRetido(); });
    tarde.start(limite + 2000);
    proxy->cortarNo("COMMIT", ProxyPostgres::Corte::Retido);
    ui::RoteiroAtivo roteiro;
    QElapsedTimer relogio;
    relogio.start();
    const TRelatorioReenvio r =
        enviarNFCeOffLine(1, conexaoPeloProxy(banco.stringConexao(), *proxy),
                          []() -> std::unique_ptr<nfe::IEnvioNFCe> { return std::make_unique<Autorizador>(); },
                          ambiente);
    EXPECT_LT(relogio.elapsed(), limite);
    tarde.stop();
    EXPECT_EQ(proxy->cortesFeitos(), 1);
    EXPECT_EQ(r.autorizadas, 0) << r.texto().toStdString();
    EXPECT_EQ(r.falhas, 1) << r.texto().toStdString();
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_TRUE(roteiro.mostradas()[0].texto.contains(QStringLiteral("Não enviadas: 1")))
        << roteiro.mostradas()[0].texto.toStdString();
    proxy->soltarRetido();
    ASSERT_TRUE(proxy->esperarRespostasPendentes()) << "o COMMIT retido ficou sem resposta";
    EXPECT_EQ(cenario_gravacao::linhas(banco.conexao(), QStringLiteral("select COALESCE(nrProtocolo, '-') from xml_emitidos")),
              QStringList{QStringLiteral("-")});
}

// The NFC-e number skip with its COMMIT's answer lost, on PostgreSQL through
// the proxy: the operator is told what happened to the number (moved once,
// or not moved), and a skip told as not done moves it once when confirmed
// again.
TEST(ReenvioNFCePeloProxy, PuloDeNumeroComARespostaDoCommitPerdida) {
    for (const CorteDoCommit& c : CORTES_DO_COMMIT) {
        SCOPED_TRACE(c.nome);
        CaixaComRespostaCortada t;
        ASSERT_NO_FATAL_FAILURE(t.preparar());
        if (IsSkipped()) return;
        t.banco.conexao().executar(QStringLiteral("insert into sequencialNFC (nrSerie, nrNFC) values ('1', 41)"));
        ui::RoteiroAtivo roteiro;
        t.proxy->cortarNo("COMMIT", c.corte);
        EXPECT_EQ(pularNumeroNFCe(*t.caixa, QStringLiteral("1"), true), c.chegou);
        ASSERT_EQ(t.proxy->cortesFeitos(), 1);
        const QString numero = cenario_gravacao::linhas(t.banco.conexao(), QStringLiteral("select nrNFC from sequencialNFC")).value(0);
        EXPECT_EQ(numero, c.chegou ? QStringLiteral("42") : QStringLiteral("41"));
        ASSERT_FALSE(roteiro.mostradas().empty());
        const QString dito = roteiro.mostradas().back().texto;
        if (c.chegou)
            EXPECT_EQ(dito, QStringLiteral("Alterado o numero da próxima NFC-e com sucesso"));
        else
            EXPECT_TRUE(dito.startsWith(QStringLiteral("Não foi possível alterar a numeração da próxima NFC-e.")))
                << dito.toStdString();
        if (!c.chegou) {
            // Confirmed again: moved once.
            EXPECT_TRUE(pularNumeroNFCe(*t.caixa, QStringLiteral("1"), true));
            EXPECT_EQ(cenario_gravacao::linhas(t.banco.conexao(), QStringLiteral("select nrNFC from sequencialNFC")),
                      QStringList{QStringLiteral("42")});
        }
    }
}

TEST(ReenvioNFCeAmbiente, AmbienteEAutorizador) {
    EXPECT_EQ(tpAmbDoAmbiente(2), 2);
    EXPECT_EQ(tpAmbDoAmbiente(1), 1);
    EXPECT_EQ(tpAmbDoAmbiente(3), 1);
    EXPECT_EQ(tpAmbDoAmbiente(0), 1);
    TAmbienteReenvio a;
    EXPECT_EQ(autorizadorDoEnvio(a), QStringLiteral("SVRS"));
    a.autorizadorNFCe = QStringLiteral("SP");
    EXPECT_EQ(autorizadorDoEnvio(a), QStringLiteral("SP"));
    a.ambienteNFe = 3;
    EXPECT_EQ(autorizadorDoEnvio(a), QStringLiteral("SVC-AN"));
    EXPECT_EQ(nfe::versaoDoLeiaute(xmlArmazenado(1)), QStringLiteral("4.00"));
    EXPECT_TRUE(nfe::elementoNFe(xmlArmazenado(1)).startsWith("<NFe xmlns"));
    EXPECT_TRUE(nfe::elementoNFe(xmlArmazenado(1)).endsWith("</NFe>"));
}

INSTANCIAR_EM_CADA_BANCO(ReenvioNFCe);

} // namespace


namespace {

TEST(ConfiguracaoNFCe, ArquivoDeConfiguracao) {
    QTemporaryDir pasta;
    QFile f(pasta.filePath(QStringLiteral("NFCe.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Certificado]\r\nArquivo=cert.pfx\r\nSenha=" +
            embaralharTexto(QStringLiteral("C"), QStringLiteral("s3nh@")).toLatin1() +
            "\r\nTempoLimite=5\r\n[Homologacao]\r\nSVRS.Autorizacao=https://h/aut\r\nSVRS.Consulta=https://h/con\r\n"
            "[Producao]\r\nSVC-AN.Autorizacao=https://p/svc\r\n");
    f.close();
    const auto c = lerConfiguracaoNFCe(f.fileName(), pasta.path(), QStringLiteral("proxy.loja:3128"),
                                       QStringLiteral("usuario"), QStringLiteral("senhaproxy"));
    EXPECT_EQ(c.arquivoPkcs12, pasta.filePath(QStringLiteral("cert.pfx")));
    EXPECT_EQ(c.senhaPkcs12, QStringLiteral("s3nh@"));
    EXPECT_EQ(c.tempoLimiteMs, 5000);
    EXPECT_EQ(c.enderecos.value(QStringLiteral("SVRS|2|Autorizacao")), QStringLiteral("https://h/aut"));
    EXPECT_EQ(c.enderecos.value(QStringLiteral("SVRS|2|Consulta")), QStringLiteral("https://h/con"));
    EXPECT_EQ(c.enderecos.value(QStringLiteral("SVC-AN|1|Autorizacao")), QStringLiteral("https://p/svc"));
    EXPECT_EQ(c.enderecos.size(), 3);
    EXPECT_EQ(c.proxyHost, QStringLiteral("proxy.loja"));
    EXPECT_EQ(c.proxyPorta, 3128);
    EXPECT_EQ(lerConfiguracaoNFCe(f.fileName(), pasta.path(), QStringLiteral("proxy.loja"), {}, {}).proxyPorta, 8080);
}

// The seconds each request may wait, as NFCe.ini writes them: a whole
// number (blanks and a sign allowed) is taken within 1 to 300; a value that
// is no whole number («2a», «0x10», «1,5», «3O» with a letter O) keeps the
// default of 30 seconds, never its leading digits (a send cut after 2 s, or
// 1 s for «0x10», while the authoriser still answers).
TEST(ConfiguracaoNFCe, TempoLimiteSoComNumeroInteiro) {
    QTemporaryDir pasta;
    const struct {
        const char* valor;
        int ms;
    } casos[] = {
        {"45", 45000},   {" 45 ", 45000}, {"+45", 45000},   {"600", 300000}, {"0", 1000},  {"-5", 1000},
        {"2a", 30000},   {"0x10", 30000}, {"1,5", 30000},   {"3O", 30000},   {"", 30000},  {"dez", 30000},
        {"99999999999", 30000},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.valor);
        QFile f(pasta.filePath(QStringLiteral("NFCe.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("[Certificado]\r\nArquivo=cert.pfx\r\nTempoLimite=") + caso.valor + "\r\n");
        f.close();
        EXPECT_EQ(lerConfiguracaoNFCe(f.fileName(), pasta.path(), {}, {}, {}).tempoLimiteMs, caso.ms);
    }
}

// The proxy of the shift ("host" or "host:port"): a port is a whole number
// from 1 to 65535; a text after the last ":" that is none («0», «70000»,
// «31a8») is no port, and the whole text stays as the host, so the
// connection fails naming what is written instead of going to port 8080,
// which nobody wrote.
TEST(ConfiguracaoNFCe, PortaDoProxySoComNumeroValido) {
    QTemporaryDir pasta;
    const QString ini = pasta.filePath(QStringLiteral("NFCe.ini"));
    const struct {
        const char* proxy;
        const char* host;
        int porta;
    } casos[] = {
        {"proxy.loja", "proxy.loja", 8080},          {" proxy.loja:3128 ", "proxy.loja", 3128},
        {"proxy.loja:65535", "proxy.loja", 65535},  {"proxy.loja:1", "proxy.loja", 1},
        {"proxy.loja:0", "proxy.loja:0", 8080},     {"proxy.loja:70000", "proxy.loja:70000", 8080},
        {"proxy.loja:-3128", "proxy.loja:-3128", 8080}, {"proxy.loja:31a8", "proxy.loja:31a8", 8080},
        {"proxy.loja:", "proxy.loja:", 8080},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.proxy);
        const auto c = lerConfiguracaoNFCe(ini, pasta.path(), QString::fromLatin1(caso.proxy), {}, {});
        EXPECT_EQ(c.proxyHost, QString::fromLatin1(caso.host));
        EXPECT_EQ(c.proxyPorta, caso.porta);
    }
}

// Through a proxy that asks for basic credentials.
TEST(ConfiguracaoNFCe, ProxyComAutenticacao) {
    ServidorHttpTeste proxy;
    proxy.exigirAutenticacaoDeProxy(QStringLiteral("usuario"), QStringLiteral("senhaproxy"));
    ServidorHttpTeste::Resposta r;
    r.status = 502;
    proxy.responder(r);
    nfe::ConfiguracaoEnvio c;
    ServidorHttpsTeste servidor;
    if (!servidor.indisponivel().isEmpty()) GTEST_FAIL() << servidor.indisponivel().toStdString();
    c.arquivoPkcs12 = servidor.arquivoPkcs12Cliente();
    c.senhaPkcs12 = ServidorHttpsTeste::senhaPkcs12();
    c.enderecos[QStringLiteral("SVRS|2|Autorizacao")] = QStringLiteral("https://sefaz.invalid/aut");
    c.proxyHost = QStringLiteral("127.0.0.1");
    c.proxyPorta = proxy.porta();
    c.proxyUsuario = QStringLiteral("usuario");
    c.proxySenha = QStringLiteral("senhaproxy");
    c.tempoLimiteMs = 3000;
    nfe::TEnvioNFCeSoap envio(c);
    const auto resp = envio.enviar(xmlArmazenado(1), QStringLiteral("SVRS"), 2);
    EXPECT_FALSE(resp.respondeu());
    EXPECT_FALSE(resp.falha.contains(QStringLiteral("senhaproxy")));
    ASSERT_FALSE(proxy.requisicoes().isEmpty());
    // The tunnel was asked for with the credentials.
    EXPECT_EQ(proxy.requisicoes().last().metodo, QByteArray("CONNECT"));
    EXPECT_EQ(proxy.requisicoes().last().cabecalho("Proxy-Authorization"),
              "Basic " + QByteArray("usuario:senhaproxy").toBase64());
}

} // namespace

} // namespace arquivo_ReenvioNFCeTest
