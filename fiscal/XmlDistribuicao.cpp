#include "fiscal/XmlDistribuicao.h"

#include "core/Funcoes.h"
#include "core/NumeroXml.h"
#include "fiscal/ReenvioNFCe.h"
#include "platform/nfe/EnvioNFCe.h"
#include "platform/Excecao.h"
#include "platform/money/Currency.h"
#include "platform/text/Windows1252.h"

#include <QRegularExpression>

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <sstream>

QString xmlNota;

namespace {

// Elements by their local names: the note's namespace may be bound to a
// prefix on every element, or only on the protocol (a protNFe kept as the
// authoriser's answer wrote it, "ns2:protNFe"); read by the full name, the
// file was refused, or its protocol skipped and the note taken as never
// authorised.
pugi::xml_node filho(const pugi::xml_node& pai, const char* nome) { return nfe::filhoXml(pai, nome); }
bool chamado(const pugi::xml_node& no, const char* nome) {
    const char* doisPontos = std::strchr(no.name(), ':');
    return no.type() == pugi::node_element && std::strcmp(doisPontos ? doisPontos + 1 : no.name(), nome) == 0;
}

QString texto(const pugi::xml_node& pai, const char* nome) {
    return QString::fromUtf8(filho(pai, nome).child_value());
}
// A quantity or value: checked here, before anything of the note is used.
QString numero(const pugi::xml_node& pai, const char* nome) {
    return trocarPontoPorVirgula(decimalDoXml(texto(pai, nome), QString::fromLatin1(nome)));
}

// The access key of the note's Id names the note: state, year and month of
// emission, issuer, model, series and number. A file whose key is another
// note's is refused: the note would be rebuilt with its own number under
// that key. Zeros before the series or the number are no difference; a
// note without a date of emission is compared without it. No Id: nothing
// named (a protocol, which needs it, is checked with the protocol).
void conferirChaveDaNota(const pugi::xml_node& infNFe, const TXmlDistribuicao& n) {
    const QString id = QString::fromUtf8(infNFe.attribute("Id").value()).trimmed();
    if (id.isEmpty()) return;
    const QString chave = id.startsWith(QLatin1String("NFe")) ? id.mid(3) : id;
    static const QRegularExpression algarismos(QStringLiteral("^[0-9]{44}$"));
    if (!algarismos.match(chave).hasMatch())
        throw XmlDistribuicaoRecusado(
            QStringLiteral("A chave de acesso do arquivo (%1) não tem 44 algarismos.").arg(chave.left(60)));
    const auto naNota = [](const QString& v) { return v.isEmpty() ? QStringLiteral("ausente") : v.left(20); };
    QStringList diferencas;
    const auto comparar = [&](const QString& o_que, const QString& daChave, const QString& daNota, bool iguais) {
        if (!iguais) diferencas << QStringLiteral("%1 %2 na chave e %3 na nota").arg(o_que, daChave, naNota(daNota));
    };
    const pugi::xml_node ide = filho(infNFe, "ide");
    const QString cUF = texto(ide, "cUF").trimmed();
    comparar(QStringLiteral("estado"), chave.mid(0, 2), cUF, cUF == chave.mid(0, 2));
    static const QRegularExpression anoMes(QStringLiteral("^([0-9]{4})-([0-9]{2})"));
    const QRegularExpressionMatch emissao = anoMes.match(n.dhEmi.isEmpty() ? n.dEmi : n.dhEmi);
    if (emissao.hasMatch())
        comparar(QStringLiteral("emissão"), chave.mid(4, 2) + QStringLiteral("/20") + chave.mid(2, 2),
                 emissao.captured(2) + QLatin1Char('/') + emissao.captured(1),
                 emissao.captured(1).right(2) + emissao.captured(2) == chave.mid(2, 4));
    const pugi::xml_node emit = filho(infNFe, "emit");
    const QString cnpj = texto(emit, "CNPJ").trimmed();
    const QString cpf = texto(emit, "CPF").trimmed();
    const QString emitente = !cnpj.isEmpty() ? cnpj : cpf.isEmpty() ? QString() : cpf.rightJustified(14, QLatin1Char('0'));
    comparar(QStringLiteral("emitente"), chave.mid(6, 14), !cnpj.isEmpty() ? cnpj : cpf, emitente == chave.mid(6, 14));
    comparar(QStringLiteral("modelo"), chave.mid(20, 2), n.mod, n.mod == chave.mid(20, 2));
    // Series and number as values (zeros before them are the same).
    const auto valor = [](const QString& t) {
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        return ok && v >= 0 && !t.startsWith(QLatin1Char('+')) ? v : -1;
    };
    const QString serie = texto(ide, "serie").trimmed();
    comparar(QStringLiteral("série"), QString::number(chave.mid(22, 3).toInt()), serie,
             valor(serie) == chave.mid(22, 3).toInt());
    comparar(QStringLiteral("número"), QString::number(chave.mid(25, 9).toInt()), n.nNF,
             valor(n.nNF) == chave.mid(25, 9).toInt());
    if (!diferencas.isEmpty())
        throw XmlDistribuicaoRecusado(QStringLiteral("A chave de acesso do arquivo (%1) não é a desta nota: %2.")
                                          .arg(chave, diferencas.join(QStringLiteral("; "))));
}

// The file's bytes as the parser is to read them. UTF-8, UTF-16 and UTF-32
// (by their marks or their first bytes) are left to the parser. A file of
// 8-bit text is read in the encoding it declares: ISO-8859-1 and
// Windows-1252 (the two are read as Windows-1252, whose quotes and dashes
// another program writes under either name) come as UTF-8; with no
// declaration, bytes that are not UTF-8 are Windows-1252, the rule of the
// program's text files. Read as UTF-8, those bytes made names and products
// with replacement marks, restored as the sale's. A file declared in UTF-8 or
// in another encoding whose bytes beyond ASCII are not UTF-8 is refused.
struct TextoParaLer {
    QByteArray bytes;
    pugi::xml_encoding codificacao = pugi::encoding_auto;
};

TextoParaLer textoParaLer(const QByteArray& conteudo) {
    // Marks and the "<" of UTF-16/32 without a mark: the parser's own.
    if (conteudo.startsWith("\xEF\xBB\xBF") || conteudo.startsWith("\xFF\xFE") || conteudo.startsWith("\xFE\xFF") ||
        (conteudo.size() >= 2 && (conteudo.at(0) == 0 || conteudo.at(1) == 0)))
        return {conteudo, pugi::encoding_auto};
    const bool soAscii = std::all_of(conteudo.cbegin(), conteudo.cend(),
                                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    static const QRegularExpression declaracao(
        QStringLiteral("^\\s*<\\?xml\\s[^>]*?\\bencoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QString declarada =
        declaracao.match(QString::fromLatin1(conteudo.left(256))).captured(1).trimmed();
    const QString nome = declarada.toLower();
    static const QStringList umByte = {QStringLiteral("iso-8859-1"), QStringLiteral("iso8859-1"),
                                       QStringLiteral("iso_8859-1"), QStringLiteral("latin1"),
                                       QStringLiteral("latin-1"),    QStringLiteral("l1"),
                                       QStringLiteral("windows-1252"), QStringLiteral("cp1252")};
    const bool utf8 = soAscii || textoEmUtf8(conteudo);
    if (umByte.contains(nome) || (nome.isEmpty() && !utf8))
        return {fromWindows1252(conteudo).toUtf8(), pugi::encoding_utf8};
    if (utf8) return {conteudo, pugi::encoding_auto};
    if (nome == u"utf-8" || nome == u"utf8")
        throw XmlDistribuicaoRecusado(QStringLiteral("O arquivo declara a codificação %1, mas tem caracteres que não "
                                                     "são dessa codificação: salve o XML em UTF-8 e importe de novo.")
                                          .arg(declarada.left(20)));
    throw XmlDistribuicaoRecusado(QStringLiteral("O arquivo está na codificação %1, que este programa não lê: salve o "
                                                 "XML em UTF-8 e importe de novo.")
                                      .arg(declarada.left(20)));
}

}  // namespace

TXmlDistribuicao lerXmlDistribuicao(const QByteArray& conteudo, bool simplesNacional) {
    pugi::xml_document doc;
    const TextoParaLer lido = textoParaLer(conteudo);
    const pugi::xml_parse_result ok = doc.load_buffer(lido.bytes.constData(), static_cast<size_t>(lido.bytes.size()),
                                                      pugi::parse_default, lido.codificacao);
    if (!ok) throw Excecao(QStringLiteral("O arquivo não é um XML válido: ") + QString::fromUtf8(ok.description()));
    const pugi::xml_node raiz = doc.document_element();
    const pugi::xml_node infNFe = filho(filho(raiz, "NFe"), "infNFe");
    if (!infNFe) throw Excecao(QStringLiteral("O arquivo não é um XML de distribuição de NF-e ou NFC-e."));

    TXmlDistribuicao n;
    const pugi::xml_node ide = filho(infNFe, "ide");
    n.mod = texto(ide, "mod").trimmed();
    n.nNF = texto(ide, "nNF").trimmed();
    // The number names the note's files: one that is not a note number is refused.
    if (!n.nNF.isEmpty()) numeroDaNotaDoXml(n.nNF);
    n.tpAmb = texto(ide, "tpAmb").trimmed();
    n.tpNF = texto(ide, "tpNF").trimmed();
    n.finNFe = texto(ide, "finNFe").trimmed();
    n.natOp = texto(ide, "natOp");
    n.indPres = texto(ide, "indPres").trimmed();
    n.dhEmi = texto(ide, "dhEmi").trimmed();
    n.dhSaiEnt = texto(ide, "dhSaiEnt").trimmed();
    n.dEmi = texto(ide, "dEmi").trimmed();
    n.dSaiEnt = texto(ide, "dSaiEnt").trimmed();
    const pugi::xml_node emit = filho(infNFe, "emit");
    n.emitCNPJ = texto(emit, "CNPJ").trimmed();
    n.emitCPF = texto(emit, "CPF").trimmed();
    conferirChaveDaNota(infNFe, n);

    const pugi::xml_node dest = filho(infNFe, "dest");
    n.temDestinatario = static_cast<bool>(dest);
    n.destNome = texto(dest, "xNome").trimmed();
    n.destCNPJ = texto(dest, "CNPJ").trimmed();
    n.destCPF = texto(dest, "CPF").trimmed();

    const pugi::xml_node tot = filho(filho(infNFe, "total"), "ICMSTot");
    n.vBC = numero(tot, "vBC");
    n.vICMS = numero(tot, "vICMS");
    n.vBCST = numero(tot, "vBCST");
    n.vDesc = numero(tot, "vDesc");
    n.vST = numero(tot, "vST");
    n.vProd = numero(tot, "vProd");
    n.vFrete = numero(tot, "vFrete");
    n.vPIS = numero(tot, "vPIS");
    n.vCOFINS = numero(tot, "vCOFINS");
    n.vOutro = numero(tot, "vOutro");
    n.vIPI = numero(tot, "vIPI");
    n.vNF = numero(tot, "vNF");
    n.modFrete = texto(filho(infNFe, "transp"), "modFrete").trimmed();

    for (pugi::xml_node det = filho(infNFe, "det"); det; det = det.next_sibling()) {
        if (det.type() != pugi::node_element) continue;
        const pugi::xml_node prod = filho(det, "prod");
        TItemXmlDistribuicao i;
        i.cProd = texto(prod, "cProd").trimmed();
        if (i.cProd.isEmpty()) break;
        i.xProd = texto(prod, "xProd");
        i.uCom = texto(prod, "uCom").trimmed();
        i.qCom = numero(prod, "qCom");
        i.vUnCom = numero(prod, "vUnCom");
        i.CFOP = texto(prod, "CFOP").trimmed();
        i.NCM = texto(prod, "NCM").trimmed();
        pugi::xml_node icms = filho(filho(det, "imposto"), "ICMS").first_child();
        while (icms && icms.type() != pugi::node_element) icms = icms.next_sibling();
        i.codigoIcms = texto(icms, "orig").trimmed() + texto(icms, simplesNacional ? "CSOSN" : "CST").trimmed();
        n.itens << i;
    }

    // One note and at most one authorisation, which is that note's: a
    // protocol about another access key (a file put together by hand, the
    // wrong protocol appended) is not taken as this note's.
    const auto quantos = [&raiz](const char* nome) {
        int n = 0;
        for (pugi::xml_node c : raiz.children())
            if (chamado(c, nome)) ++n;
        return n;
    };
    if (quantos("NFe") > 1 || quantos("protNFe") > 1)
        throw XmlDistribuicaoRecusado(
            QStringLiteral("O arquivo tem mais de uma nota ou mais de um protocolo de autorização."));
    const pugi::xml_node protNFe = filho(raiz, "protNFe");
    const pugi::xml_node infProt = filho(protNFe, "infProt");
    n.chNFe = texto(infProt, "chNFe").trimmed();
    n.nProt = texto(infProt, "nProt").trimmed();
    n.cStat = texto(infProt, "cStat").trimmed();
    if (protNFe) {
        const QString id = QString::fromUtf8(infNFe.attribute("Id").value()).trimmed();
        const QString chaveDaNota = id.startsWith(QLatin1String("NFe")) ? id.mid(3) : QString();
        if (chaveDaNota.isEmpty() || n.chNFe != chaveDaNota)
            throw XmlDistribuicaoRecusado(
                QStringLiteral("O protocolo de autorização do arquivo (chave %1) não é o da nota (%2).")
                    .arg(n.chNFe.isEmpty() ? QStringLiteral("ausente") : n.chNFe,
                         chaveDaNota.isEmpty() ? QStringLiteral("sem chave") : chaveDaNota));
        // Of the note's environment: a homologation authorisation is none
        // of a note of production, nor the reverse.
        const QString ambiente = texto(infProt, "tpAmb").trimmed();
        if (ambiente != n.tpAmb) {
            const auto nome = [](const QString& tpAmb) {
                if (tpAmb == u"1") return QStringLiteral("de produção (1)");
                if (tpAmb == u"2") return QStringLiteral("de homologação (2)");
                return tpAmb.isEmpty() ? QStringLiteral("ausente") : tpAmb.left(10);
            };
            throw XmlDistribuicaoRecusado(
                QStringLiteral("O protocolo do arquivo é do ambiente %1 e a nota, do ambiente %2.")
                    .arg(nome(ambiente), nome(n.tpAmb)));
        }
        // The note's authorisation or denial, with its number: a rejection,
        // a cancellation's or an event's status is no note the authoriser
        // took, and the sale rebuilt from it would carry its key as issued.
        static const QRegularExpression status(QStringLiteral("^[0-9]{3}$"));
        const int situacao = status.match(n.cStat).hasMatch() ? situacaoDoStatus(n.cStat.toInt()) : -1;
        if ((situacao != SIT_REGULAR && situacao != SIT_DENEGADO) || n.nProt.isEmpty())
            throw XmlDistribuicaoRecusado(QStringLiteral("O protocolo do arquivo (status %1, número %2) não é o de uma "
                                                         "nota autorizada nem denegada.")
                                              .arg(n.cStat.isEmpty() ? QStringLiteral("ausente") : n.cStat.left(10),
                                                   n.nProt.isEmpty() ? QStringLiteral("ausente") : n.nProt.left(20)));
    }

    std::ostringstream saida;
    doc.save(saida, "", pugi::format_raw);
    n.xml = QString::fromStdString(saida.str());
    return n;
}

int naturezaXmlDistribuicao(const QString& tpNF, const QString& finNFe, const QString& natOp) {
    const bool devolucao = natOp.left(9) == QLatin1String("DEVOLUCAO");
    if (tpNF == QLatin1String("0")) return devolucao ? 2 : 9;
    if (finNFe == QLatin1String("2")) return 8;
    if (finNFe == QLatin1String("3")) return 11;
    if (natOp == QLatin1String("RETORNO DE MERCADORIA DEPOSITA")) return 6;
    if (devolucao) return tpNF == QLatin1String("1") ? 2 : 1;
    return 0;
}

int freteXmlDistribuicao(const QString& modFrete) {
    bool ok = false;
    const int m = modFrete.trimmed().toInt(&ok);
    if (!ok) return 3;
    return m >= 0 && m <= 2 ? m : 3;
}

QString percentualDescontoXml(const QString& vDesc, const QString& vProd) {
    // On the exact decimals, rounded once (halves away from zero): the
    // double of 0,29 / 8 x 100 is 3,6249…, which would round down.
    const std::optional<Currency> produtos = Currency::deTexto(vProd.trimmed());
    if (!produtos || produtos->eZero()) return QStringLiteral("0,00");
    const Currency desconto = Currency::deTexto(vDesc.trimmed()).value_or(Currency());
    return Currency::proporcaoArredondada(desconto, Currency::deBruto(100 * Currency::ESCALA), *produtos, 2).formatar(2);
}

namespace {
// A CNPJ or CPF by its digits as the access key writes it: 14 digits, a CPF
// (11) with zeros before; other counts as they are.
QString documentoDoEmitente(const QString& texto) {
    const QString d = retornarSomenteNumeros(texto);
    return d.size() == 11 ? d.rightJustified(14, QLatin1Char('0')) : d;
}
}  // namespace

void conferirEmitenteDaLoja(const TXmlDistribuicao& nota, const QString& cnpjDaLoja) {
    const bool cpf = nota.emitCNPJ.isEmpty() && !nota.emitCPF.isEmpty();
    const QString doArquivo = retornarSomenteNumeros(cpf ? nota.emitCPF : nota.emitCNPJ);
    const QString nome = cpf ? QStringLiteral("CPF") : QStringLiteral("CNPJ");
    const QString visto = doArquivo.isEmpty() ? QStringLiteral("ausente") : doArquivo.left(20);
    const QString daLoja = retornarSomenteNumeros(cnpjDaLoja);
    if (daLoja.isEmpty())
        throw XmlDistribuicaoRecusado(QStringLiteral("A configuração da loja não tem CNPJ: não é possível conferir se a "
                                                     "nota do arquivo (emitente %1 %2) é desta loja.")
                                          .arg(nome, visto));
    if (doArquivo.isEmpty() || documentoDoEmitente(doArquivo) != documentoDoEmitente(daLoja))
        throw XmlDistribuicaoRecusado(QStringLiteral("A nota do arquivo é de outro emitente (%1 %2), não desta loja "
                                                     "(CNPJ %3): não pode ser restaurada como venda desta loja.")
                                          .arg(nome, visto, daLoja.left(20)));
}

bool notaDeHomologacao(const TXmlDistribuicao& nota) {
    const QString teste = QStringLiteral("99999999000191");
    return nota.tpAmb == QLatin1String("2") && (nota.destCNPJ == teste || nota.destCPF == teste);
}

void separarCodigoNome(const QString& xNome, int& codigo, QString& nome) {
    const qsizetype traco = xNome.indexOf(QLatin1Char('-'));
    bool ok = false;
    codigo = (traco < 0 ? xNome : xNome.left(traco)).trimmed().toInt(&ok);
    if (!ok) codigo = 1;
    nome = traco < 0 ? QString() : xNome.mid(traco + 1);
    const qsizetype outro = nome.indexOf(QLatin1Char('-'));
    if (outro >= 0) nome = nome.left(outro);
    nome = nome.trimmed();
}
