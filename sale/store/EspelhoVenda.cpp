/*
 * Turns a sale in progress into lines of text fields split by "|" and reads those lines back, so
 * that a sale that was interrupted can be put on the screen again. The line writers hide any
 * separator inside a value before joining, and the readers take fields by position and undo that,
 * so writer and reader of a line must change together. Further down are the functions that
 * replace, append to, read and rename the files. The replay at the end reads the recipient file
 * first, then the item file, and calls the screen's steps in a set order: recipient, pre-sales,
 * loose items, orders, prize, kits, price table and payment discount.
 */
#include "sale/store/EspelhoVenda.h"
#include "platform/money/TextoDecimal.h"

#include "core/Funcoes.h"
#include "core/NotaEletronica.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/fs/Arquivos.h"
#include "platform/text/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <sys/stat.h>

namespace {

const QChar SEPARADOR = QLatin1Char('|');
const QChar SEPARADOR_PROTEGIDO = QChar(0x00A6);   // "¦", byte 0xA6 in Windows-1252
const QString SEPARADOR_TEXTO = QStringLiteral("|");

QString nomeDoArquivo(const QString& caminho) { return QFileInfo(caminho).fileName(); }

// Puts just the file's name in the message, not its folder. It never returns, so callers need no
// code after it to leave their own function.
[[noreturn]] void falhaGravacao(const QString& caminho, const QString& motivo) {
    throw Excecao(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(nomeDoArquivo(caminho), motivo));
}

// Gives the fallback for an empty text, for one that is not a whole number and for one too large
// for an int, so an optional or damaged field never throws here. With a fallback of 1, "2" gives 2
// and "" gives 1.
int inteiroOu(const QString& texto, int padrao) {
    bool ok = false;
    const int v = texto.toInt(&ok);
    return ok ? v : padrao;
}

} // namespace

// --- fields and lines ---------------------------------------------------------------

QString protegerCampoEspelho(const QString& valor) {
    // One character takes the place of another, so the length stays the same, and the substitute
    // is a single byte in the files' encoding. Without this step a "|" typed in a description
    // would shift every field after it.
    QString r = valor;
    return r.replace(SEPARADOR, SEPARADOR_PROTEGIDO);
}

QString restaurarCampoEspelho(const QString& campo) {
    QString r = campo;
    return r.replace(SEPARADOR_PROTEGIDO, SEPARADOR);
}

// Protects each value before joining, so the separators in a line are always one fewer than its
// fields: "A|B" and "2" become "A¦B|2", two fields. The readers that count "|" to learn how many
// fields there are depend on this.
QString montarLinhaEspelho(const QStringList& valores) {
    QStringList protegidos;
    protegidos.reserve(valores.size());
    for (const QString& v : valores) protegidos << protegerCampoEspelho(v);
    return protegidos.join(SEPARADOR);
}

// Fields are numbered from 1. The line is cut first and the substitute turned back afterwards; the
// other way round, a restored "|" would be taken for a field boundary.
QString campoEspelho(const QString& linha, int n) {
    return restaurarCampoEspelho(pegaCampoDelimitado(linha, SEPARADOR_TEXTO, n));
}

// --- EspelhoKE.txt ------------------------------------------------------------------

namespace {

// Encodes the UTF-8 bytes as plain ASCII, so a value keeps its own "|" and "¦" as well as
// characters that Windows-1252 does not have: "A|B" becomes "A%7CB". The separator protection then
// finds nothing to change in it.
QString codificarTextoEspelho(const QString& texto) { return QString::fromLatin1(texto.toUtf8().toPercentEncoding()); }

// Undoes the encoding in the reverse order: percent signs to bytes, then bytes read as UTF-8.
QString decodificarTextoEspelho(const QString& campo) {
    return QString::fromUtf8(QByteArray::fromPercentEncoding(campo.toLatin1()));
}

// Fields of the editor's group after its tag, in file order.
constexpr int CAMPOS_EDICAO = 10;

} // namespace

// Collects the ten values of the editor's group. A value added here also has to go into
// aplicarEdicaoEspelho, the writer's list in linhaEspelhoItem, the offsets in lerLinhaEspelhoItem
// and CAMPOS_EDICAO, or the group's tag will be looked for in the wrong place.
TEdicaoItemEspelho edicaoDoItem(const TItemNF& item) {
    TEdicaoItemEspelho e;
    e.CFOP = item._CFOP;
    e.NCM = item._NCM;
    e.CEST = item._CEST_Opc;
    e.codigoFCI = item._codigoFCI;
    e.especificacao = item._especificacao;
    e.origemCodigoItem = item._dadosDevolucaoFornecedor._codigoItem;
    e.origemNota = item._dadosDevolucaoFornecedor._numeroNota;
    e.origemSerie = item._dadosDevolucaoFornecedor._serieNota;
    e.origemNumeroItem = item._dadosDevolucaoFornecedor._numeroItem;
    e.cupomTroca = item._imprimeCupomTroca;
    return e;
}

// Overwrites all ten values, the empty ones too, so a field that was cleared in the editor is
// cleared again on an item that arrived with it filled.
void aplicarEdicaoEspelho(TItemNF& item, const TEdicaoItemEspelho& e) {
    item._CFOP = e.CFOP;
    item._NCM = e.NCM;
    item._CEST_Opc = e.CEST;
    item._codigoFCI = e.codigoFCI;
    item._especificacao = e.especificacao;
    item._dadosDevolucaoFornecedor._codigoItem = e.origemCodigoItem;
    item._dadosDevolucaoFornecedor._numeroNota = e.origemNota;
    item._dadosDevolucaoFornecedor._serieNota = e.origemSerie;
    item._dadosDevolucaoFornecedor._numeroItem = e.origemNumeroItem;
    item._imprimeCupomTroca = e.cupomTroca;
}

// The order of the parts is what lets the reader take them off from the end: four fixed fields,
// four per batch, eleven for the editor's group, two for the original price and one for the mark.
// An edited item with one batch, an original price and a mark has 4 + 4 + 11 + 2 + 1 = 22 fields.
QString linhaEspelhoItem(int numeroItem, const TItemNF& item, bool editado) {
    QStringList campos{QString::number(numeroItem), item._codigo, floatParaTexto(item._quantidade),
                       decimal::textoSemZeros(item._PrecoReal)};
    // A batch without a date still writes an empty field, since each batch must fill exactly four;
    // the reader turns the empty text back into a null date.
    const auto data = [](const QDateTime& d) {
        return d.isValid() ? d.date().toString(Qt::ISODate) : QString();
    };
    for (const TLoteValidade* lote : item._listaDeLoteValidade)
        campos << lote->_nLote << floatParaTexto(lote->_qLote) << data(lote->_dFab) << data(lote->_dVal);
    // Writes the tag, nine encoded texts and a plain S or N. The group is left out for an item
    // that was not edited, and the reader then leaves its edicao unset, which differs from a group
    // whose texts are all empty.
    if (editado) {
        const TEdicaoItemEspelho e = edicaoDoItem(item);
        campos << marcaEdicaoEspelho();
        for (const QString& t : {e.CFOP, e.NCM, e.CEST, e.codigoFCI, e.especificacao, e.origemCodigoItem, e.origemNota,
                                 e.origemSerie, e.origemNumeroItem})
            campos << codificarTextoEspelho(t);
        campos << (e.cupomTroca ? QStringLiteral("S") : QStringLiteral("N"));
    }
    // A zero original price writes nothing, so the reader leaves precoOriginal unset instead of
    // giving it a zero.
    if (item._precoOriginal > Currency())
        campos << marcaPrecoOriginalEspelho() << decimal::textoSemZeros(item._precoOriginal);
    // At most one mark is written, and it is the last field. The order of the tests matters when
    // an item has more than one flag: the prize wins over the pre-sale, and the pre-sale over the
    // order.
    if (item._itemFidelidade)
        campos << marcaPremioEspelho();
    else if (item._itemDePrevenda)
        campos << marcaPrevendaEspelho();
    else if (item._itemDePedido)
        campos << marcaPedidoEspelho();
    return montarLinhaEspelho(campos);
}

// Rebuilds the item's batches from the parsed ones and hands each over to the item, which takes
// the pointer by move. The item's unit price must be set before this call, because it is copied
// into every batch. A missing date leaves the batch's own default in place; a present one becomes
// midnight local time.
void anexarLotesEspelho(TItemNF& item, const QList<TLoteEspelho>& lotes) {
    for (const TLoteEspelho& l : lotes) {
        std::unique_ptr<TLoteValidade> lote = TLoteValidade::Novo();
        lote->_nLote = l.numero;
        lote->_qLote = l.quantidade;
        lote->_vPMC = item._precoUnitario;
        if (l.fabricacao.isValid()) lote->_dFab = db::dataHoraLocal(l.fabricacao, QTime(0, 0));
        if (l.validade.isValid()) lote->_dVal = db::dataHoraLocal(l.validade, QTime(0, 0));
        item.adicionarLote(std::move(lote));
    }
}

// Reads the line from its end towards its start: the original price is cut out, then the mark and
// the editor's group are recognised, and what remains after the fourth field must be batches in
// groups of four. Throws Excecao for a code, quantity, price or batch that cannot be read, and
// leaves it to the caller whether the rest of the sale goes on.
TLinhaEspelhoItem lerLinhaEspelhoItem(const QString& lida) {
    TLinhaEspelhoItem r;
    // The original price's two fields (the tag and a number), last or before
    // the mark, are taken out first; the rest is read as a line without them.
    // No line without them has the tag before a number there: the fields
    // before a mark or at the end are a batch's date, the editor's voucher
    // mark, a mark or the item's quantity and price.
    QString linha = lida;
    {
        static const QRegularExpression numeroOriginal(QStringLiteral("^[0-9]+(,[0-9]+)?$"));
        QStringList partes = lida.split(QLatin1Char('|'));
        // Bridges the two ways of counting: positions in the split list start at 0, fields at 1.
        const auto campo = [&lida](qsizetype i) { return campoEspelho(lida, static_cast<int>(i) + 1); };
        // The tag must come after the item's four own fields, hence position 4 or later, and a
        // number must follow it. In "1|789|2|10|tag|12,5" there are six parts and the tag is at
        // position 4.
        const auto grupo = [&](qsizetype tag) {
            return tag >= 4 && tag + 1 < partes.size() && campo(tag) == marcaPrecoOriginalEspelho() &&
                   numeroOriginal.match(campo(tag + 1)).hasMatch();
        };
        const QString ultimo = campo(partes.size() - 1);
        const bool comMarca = ultimo == marcaPremioEspelho() || ultimo == marcaPrevendaEspelho() ||
                              ultimo == marcaPedidoEspelho();
        // Looks in just two places: the last two fields, or the two before a closing mark. With a
        // mark after the price the example line has seven parts, and 7 - 3 again gives position 4.
        qsizetype tag = -1;
        if (grupo(partes.size() - 2))
            tag = partes.size() - 2;
        else if (comMarca && grupo(partes.size() - 3))
            tag = partes.size() - 3;
        if (tag >= 0) {
            const QString original = campo(tag + 1);
            // The limit is a count of whole units, so it is multiplied by the scale before it is
            // compared with the amount's raw value. The product is made in 64 bits to keep it from
            // overflowing an int.
            const std::optional<Currency> v = decimal::moedaDoTexto(original);
            if (!v || *v > Currency::deBruto(static_cast<std::int64_t>(LIMITE_NUMERO_ESPELHO) * Currency::ESCALA))
                throw Excecao(QStringLiteral("valor de preço original '%1' inválido").arg(original));
            r.precoOriginal = v;
            // Takes out the tag and its number and joins the pieces as they were in the file,
            // still protected, so that campoEspelho restores each of them just once later on.
            partes.remove(tag, 2);
            linha = partes.join(QLatin1Char('|'));
        }
    }
    // A line number that cannot be read becomes 0 and does not reject the line, unlike the code,
    // the quantity and the price.
    r.numeroItem = inteiroOu(campoEspelho(linha, 1), 0);
    r.codigo = campoEspelho(linha, 2);
    static const QRegularExpression soDigitos(QStringLiteral("^[0-9]+$"));
    textoParaInteiro(r.codigo);   // the conversion's own message
    // Digits alone are accepted, so a code with a sign or a space stops here even if the
    // conversion above let it through.
    if (!soDigitos.match(r.codigo).hasMatch())
        throw Excecao(QStringLiteral("'%1' não é um valor inteiro válido").arg(r.codigo));
    // Quantity and price stay as the text of the file; the checks below throw their numbers away.
    // The pairing with pre-sale items later compares these texts with freshly written ones,
    // without any rounding in between.
    r.quantidade = campoEspelho(linha, 3);
    r.preco = campoEspelho(linha, 4);
    // As floatParaTexto writes them: digits, an optional decimal comma.
    static const QRegularExpression numero(QStringLiteral("^[0-9]+(,[0-9]+)?$"));
    // Checks a number without returning it. The form is tested first, so signs, exponents and
    // thousands separators are refused before the conversion; then the value must be finite and
    // within the limit. Zero passes only where zeroServe allows it: for a price, but not for a
    // quantity.
    const auto ler = [](const QString& texto, bool zeroServe, const QString& nome) {
        bool ok = numero.match(texto).hasMatch();
        const double v = ok ? textoParaFloat(texto, &ok) : 0;
        if (!ok || !std::isfinite(v) || v > LIMITE_NUMERO_ESPELHO || (v <= 0 && !zeroServe))
            throw Excecao(QStringLiteral("%1 '%2' inválido").arg(nome, texto));
    };
    ler(r.quantidade, false, QStringLiteral("valor de quantidade"));
    ler(r.preco, true, QStringLiteral("valor de preço"));
    // Counted on the line without the original price. From here on it means the last field that
    // still belongs to the batches, and it shrinks as the mark and the editor's group are
    // recognised.
    int campos = static_cast<int>(linha.count(QLatin1Char('|'))) + 1;
    // The prize's, the pre-sale's or the order's mark is the one field
    // after the batches' groups of four (and the editor's group).
    const auto marca = [&](int n) {
        // Sets the three flags on the result as well as answering, so it must be called only on a
        // field already known to stand where a mark can be.
        r.premio = campoEspelho(linha, n) == marcaPremioEspelho();
        r.prevenda = campoEspelho(linha, n) == marcaPrevendaEspelho();
        r.pedido = campoEspelho(linha, n) == marcaPedidoEspelho();
        return r.premio || r.prevenda || r.pedido;
    };
    // The editor's group: its tag where a batch's number can never be
    // (eleven fields after groups of four), with or without a mark after it.
    const auto grupoEdicao = [&](int ultimo) {
        // The tag is ten fields before the group's last one, and must be the first field after
        // whole batches. Without batches the line has 15 fields and the tag is field 5; with one
        // batch it has 19 and the tag is field 9.
        const int tag = ultimo - CAMPOS_EDICAO;
        return tag >= 5 && (tag - 5) % 4 == 0 && campoEspelho(linha, tag) == marcaEdicaoEspelho();
    };
    const int comMarca = campos - 1;
    int fimEdicao = 0;
    // Three shapes are tried: a group that ends the line, a group followed by a mark, and a mark
    // straight after the batches. The last needs one field over the groups of four, as with 5, 9
    // or 13 fields. An extra field that is no mark stays in the count and is read below as the
    // start of a batch.
    if (grupoEdicao(campos)) {
        fimEdicao = campos;
    } else if (grupoEdicao(comMarca) && marca(campos)) {
        fimEdicao = comMarca;
    } else if (campos > 4 && (campos - 4) % 4 == 1) {
        if (marca(campos)) --campos;
    }
    if (fimEdicao > 0) {
        const int tag = fimEdicao - CAMPOS_EDICAO;
        // Offsets count from the tag, in the order the writer lists the texts. The voucher field
        // is the one that was not encoded, so it is compared as it stands.
        const auto texto = [&](int k) { return decodificarTextoEspelho(campoEspelho(linha, tag + k)); };
        TEdicaoItemEspelho e;
        e.CFOP = texto(1);
        e.NCM = texto(2);
        e.CEST = texto(3);
        e.codigoFCI = texto(4);
        e.especificacao = texto(5);
        e.origemCodigoItem = texto(6);
        e.origemNota = texto(7);
        e.origemSerie = texto(8);
        e.origemNumeroItem = texto(9);
        e.cupomTroca = campoEspelho(linha, fimEdicao) == u"S";
        r.edicao = e;
        // Leaves only the fields before the tag to the batch loop: with the tag at field 5 the
        // count becomes 4 and the loop does not run.
        campos = tag - 1;
    }
    // Each turn takes number, quantity, manufacture date and expiry date, starting at field 5.
    // With 12 fields left it runs for 5 and 9. A batch without a number or with a zero quantity
    // rejects the whole line, not just that batch.
    for (int n = 5; n <= campos; n += 4) {
        TLoteEspelho lote;
        lote.numero = campoEspelho(linha, n);
        const QString quantidade = campoEspelho(linha, n + 1);
        if (lote.numero.isEmpty()) throw Excecao(QStringLiteral("lote sem número"));
        ler(quantidade, false, QStringLiteral("quantidade do lote"));
        lote.quantidade = textoParaFloat(quantidade);
        // An empty field is a batch without that date; a text that is not an ISO date is damage
        // and throws.
        const auto data = [&linha](int campo) {
            const QString texto = campoEspelho(linha, campo);
            if (texto.isEmpty()) return QDate();
            const QDate d = QDate::fromString(texto, Qt::ISODate);
            if (!d.isValid()) throw Excecao(QStringLiteral("data do lote '%1' inválida").arg(texto));
            return d;
        };
        lote.fabricacao = data(n + 2);
        lote.validade = data(n + 3);
        r.lotes << lote;
    }
    return r;
}

// --- EspelhoKEDest.txt ----------------------------------------------------------------

QString linhaEspelhoDestinatario(const TDestinatario2G& dest, bool isNFC, int indPres) {
    // The two tax numbers share one field by being joined, which gives a readable number as long
    // as one of them is empty. The reader returns that field as cpfCnpj and does not say which
    // kind it was.
    return montarLinhaEspelho({dest._CODIGO, dest._codigoVendedor,
                               isNFC ? QStringLiteral("NFC-e") : QStringLiteral("NF-e"), dest._CNPJ + dest._CPF,
                               dest._xNome, QString::number(indPres)});
}

TLinhaEspelhoDestinatario lerLinhaEspelhoDestinatario(const QString& linha) {
    TLinhaEspelhoDestinatario r;
    r.codigo = campoEspelho(linha, 1);
    r.codigoVendedor = campoEspelho(linha, 2);
    r.tipoDocumento = campoEspelho(linha, 3);
    r.cpfCnpj = campoEspelho(linha, 4);
    r.nome = campoEspelho(linha, 5);
    // A line whose sixth field is missing or unreadable gets presence indicator 1.
    r.indPres = inteiroOu(campoEspelho(linha, 6), 1);
    return r;
}

// This line has no tag: its first field is the pre-sale's number, and the replay takes a line for
// a pre-sale because it matches none of the tagged kinds. The fifth field is written empty when
// there are lines read but no comanda, so that those lines always stay in the sixth.
QString linhaEspelhoPrevenda(const TPrevenda& prevenda) {
    QStringList campos{prevenda._numero, QString::number(prevenda._codigoVendedor),
                       QString::number(prevenda._codigoCliente), decimal::textoSemZeros(prevenda._valor)};
    if (prevenda._isComanda || !prevenda._linhasLidas.isEmpty())
        campos << (prevenda._isComanda ? QStringLiteral("C") : QString());
    if (!prevenda._linhasLidas.isEmpty()) campos << prevenda._linhasLidas;
    return montarLinhaEspelho(campos);
}

QString linhaEspelhoComanda(const QList<int>& mesas) {
    QStringList campos{marcaComandaEspelho()};
    for (int mesa : mesas) campos << QString::number(mesa);
    return montarLinhaEspelho(campos);
}

// Field 1 is the tag, so the tables start at field 2. A piece that is not a number is skipped and
// the other tables are kept.
QList<int> lerLinhaEspelhoComanda(const QString& linha) {
    QList<int> mesas;
    const int campos = static_cast<int>(linha.count(QLatin1Char('|'))) + 1;
    for (int n = 2; n <= campos; ++n) {
        bool ok = false;
        const int mesa = campoEspelho(linha, n).toInt(&ok);
        if (ok) mesas << mesa;
    }
    return mesas;
}

// Only the number is required to convert; seller and customer fall back to 0, and the amount is
// kept as text. The replay calls this inside its try, so a bad number becomes a stop that names
// the pre-sale.
TLinhaEspelhoPrevenda lerLinhaEspelhoPrevenda(const QString& linha) {
    TLinhaEspelhoPrevenda r;
    r.numero = textoParaInteiro(campoEspelho(linha, 1));
    r.codigoVendedor = inteiroOu(campoEspelho(linha, 2), 0);
    r.codigoCliente = inteiroOu(campoEspelho(linha, 3), 0);
    r.valor = campoEspelho(linha, 4);
    r.comanda = campoEspelho(linha, 5) == QLatin1String("C");
    r.linhasLidas = campoEspelho(linha, 6);
    return r;
}

QString linhaEspelhoPedido(const TPedido& pedido) {
    return montarLinhaEspelho({marcaPedidoEspelho(), pedido._numero, QString::number(pedido._codigoPessoa),
                               QString::number(pedido._prevendasAntes)});
}

// Gives nothing both for a line of another kind and for an order line without a number. The replay
// tests the tag itself beforehand, so there an empty answer can only mean the missing number.
std::optional<TLinhaEspelhoPedido> lerLinhaEspelhoPedido(const QString& linha) {
    if (campoEspelho(linha, 1) != marcaPedidoEspelho()) return std::nullopt;
    TLinhaEspelhoPedido r;
    r.numero = campoEspelho(linha, 2);
    if (r.numero.isEmpty()) return std::nullopt;
    r.codigoPessoa = inteiroOu(campoEspelho(linha, 3), 0);
    // A missing, unreadable or negative count becomes -1, "not known". The replay does not tie
    // such an order to a number of pre-sales and imports it with the ones left at the end.
    r.prevendasAntes = std::max(inteiroOu(campoEspelho(linha, 4), -1), -1);
    return r;
}

bool vendaForaDoEspelho(const TSituacaoFinanceiro& s) { return s.abaNFe && lancamentoSemFinanceiro(s); }

// Tells the replay that the pre-sales' items carry their mark in the item file. Both the word and
// the mark are checked on reading, since any untagged line in the recipient file counts as a
// pre-sale.
QString linhaEspelhoItensMarcados() {
    return montarLinhaEspelho({QStringLiteral("ITENS"), marcaPrevendaEspelho()});
}

bool eLinhaEspelhoItensMarcados(const QString& linha) {
    return campoEspelho(linha, 1) == QLatin1String("ITENS") && campoEspelho(linha, 2) == marcaPrevendaEspelho();
}

namespace {

// The pre-sale items against the mirror's lines: each pair (item number,
// line index), and the items left without a line.
struct ParesDePrevenda {
    QList<QPair<int, qsizetype>> pares;
    QList<int> sobras;
};

// `origem`: the items of pre-sales (_itemDePrevenda) or of imported orders
// (_itemDePedido).
ParesDePrevenda parearItensDePrevenda(const TLista<TItemNF>* itens, const QList<TLinhaEspelhoItem>& linhas,
                                      bool TItemNF::*origem = &TItemNF::_itemDePrevenda) {
    // Pairs each item with at most one line, in two passes. Take two items of code 5 with
    // quantities 1 and 2, and one line of code 5 with quantity 2. The exact pass gives the line to
    // the second item and leaves the first over. Matching by code alone from the start would give
    // it to the first item, and the wrong one would be reported as missing.
    ParesDePrevenda r;
    if (!itens) return r;
    QList<const TItemNF*> sobras;
    for (const TItemNF* i : *itens)
        if (i->*origem) sobras << i;
    QList<qsizetype> semPar;
    for (qsizetype k = 0; k < linhas.size(); ++k) semPar << k;
    // The same code, quantity and price as the mirror writes them; then the
    // same code.
    const auto parear = [&](bool exato) {
        // The position moves on only when no item matches. After a match the line's entry is
        // removed, which brings the next one to the same position.
        for (qsizetype k = 0; k < semPar.size();) {
            const TLinhaEspelhoItem& l = linhas.at(semPar.at(k));
            const auto achado = std::find_if(sobras.begin(), sobras.end(), [&](const TItemNF* i) {
                return i->_codigo == l.codigo && (!exato || (floatParaTexto(i->_quantidade) == l.quantidade &&
                                                             decimal::textoSemZeros(i->_PrecoReal) == l.preco));
            });
            if (achado == sobras.end()) {
                ++k;
                continue;
            }
            r.pares << qMakePair((*achado)->_numeroItem, semPar.at(k));
            sobras.erase(achado);
            semPar.removeAt(k);
        }
    };
    parear(true);
    // Catches lines whose quantity or price no longer agrees with the item, once the exact matches
    // are out of the way.
    parear(false);
    for (const TItemNF* i : sobras) r.sobras << i->_numeroItem;
    return r;
}

} // namespace

// The items that have no line in the mirror are the ones taken out of the sale before it stopped;
// the answer holds their item numbers.
QList<int> itensDePrevendaForaDoEspelho(const TLista<TItemNF>* itens, const QList<TLinhaEspelhoItem>& linhas) {
    return parearItensDePrevenda(itens, linhas).sobras;
}

// Joins the number of the item now in the sale with the edit stored in its line, because the two
// may be numbered differently after the pre-sales are loaded again. Lines without an editor's
// group give nothing.
QList<QPair<int, TEdicaoItemEspelho>> edicoesDosItensDePrevenda(const TLista<TItemNF>* itens,
                                                                const QList<TLinhaEspelhoItem>& linhas) {
    QList<QPair<int, TEdicaoItemEspelho>> r;
    for (const auto& [numero, k] : parearItensDePrevenda(itens, linhas).pares)
        if (linhas.at(k).edicao) r << qMakePair(numero, *linhas.at(k).edicao);
    return r;
}

// Same pairing as for pre-sales, but among the items that came from imported orders.
QList<QPair<int, TEdicaoItemEspelho>> edicoesDosItensDePedido(const TLista<TItemNF>* itens,
                                                              const QList<TLinhaEspelhoItem>& linhas) {
    QList<QPair<int, TEdicaoItemEspelho>> r;
    for (const auto& [numero, k] : parearItensDePrevenda(itens, linhas, &TItemNF::_itemDePedido).pares)
        if (linhas.at(k).edicao) r << qMakePair(numero, *linhas.at(k).edicao);
    return r;
}

QString linhaEspelhoPremio(int idPremio) { return montarLinhaEspelho({marcaPremioEspelho(), QString::number(idPremio)}); }

// Returns 0 for another kind of line and for a missing, unreadable or negative id; the replay
// restores a prize only when the id is above 0.
int lerLinhaEspelhoPremio(const QString& linha) {
    if (campoEspelho(linha, 1) != marcaPremioEspelho()) return 0;
    return std::max(0, inteiroOu(campoEspelho(linha, 2), 0));
}

QString linhaEspelhoDesconto(Currency percentual) {
    return montarLinhaEspelho({marcaDescontoEspelho(), percentual.formatar(4)});
}

// Checks the form first and the range afterwards, since four digits can hold more than is
// accepted: "150,0000" has a valid form but is over 100. The range goes from -1000 to 100, both
// included. The comma is changed to a point for the conversion, so "12,5000" is read as "12.5000".
std::optional<Currency> lerLinhaEspelhoDesconto(const QString& linha) {
    if (campoEspelho(linha, 1) != marcaDescontoEspelho()) return std::nullopt;
    static const QRegularExpression forma(QStringLiteral("^-?[0-9]{1,4}(,[0-9]{1,4})?$"));
    const QString texto = campoEspelho(linha, 2);
    if (!forma.match(texto).hasMatch()) return std::nullopt;
    const std::optional<Currency> p = Currency::deTexto(QString(texto).replace(QLatin1Char(','), QLatin1Char('.')));
    if (!p || *p > Currency::deBruto(100 * Currency::ESCALA) || *p < Currency::deBruto(-1000 * Currency::ESCALA))
        return std::nullopt;
    return p;
}

QString linhaEspelhoKit(const TProdutoComposto& kit) {
    return montarLinhaEspelho(
        {marcaKitEspelho(), kit._codigo, floatParaTexto(kit._quantidade), kit._precoTotal.formatar(4)});
}

// Accepts a kit as a whole or not at all. The code is limited to nine digits, which always fit an
// int, and the price to twelve digits and four decimals. The quantity must be above zero, while a
// total price of zero is allowed.
std::optional<TLinhaEspelhoKit> lerLinhaEspelhoKit(const QString& linha) {
    if (campoEspelho(linha, 1) != marcaKitEspelho()) return std::nullopt;
    static const QRegularExpression codigo(QStringLiteral("^[0-9]{1,9}$"));
    static const QRegularExpression quantidade(QStringLiteral("^[0-9]+(,[0-9]+)?$"));
    static const QRegularExpression preco(QStringLiteral("^[0-9]{1,12}(,[0-9]{1,4})?$"));
    TLinhaEspelhoKit k;
    k.codigo = campoEspelho(linha, 2);
    const QString q = campoEspelho(linha, 3);
    const QString v = campoEspelho(linha, 4);
    if (!codigo.match(k.codigo).hasMatch() || !quantidade.match(q).hasMatch() || !preco.match(v).hasMatch())
        return std::nullopt;
    bool ok = false;
    k.quantidade = textoParaFloat(q, &ok);
    if (!ok || !std::isfinite(k.quantidade) || k.quantidade <= 0 || k.quantidade > LIMITE_NUMERO_ESPELHO)
        return std::nullopt;
    const std::optional<Currency> total = decimal::moedaDoTexto(v);
    if (!total) return std::nullopt;
    k.precoTotal = *total;
    return k;
}

// The price table gets a line only when it has to be forced: wholesale, or retail that did not
// come from the customer. Retail that the customer's own record gives writes nothing, and the
// replay then leaves the table alone.
QStringList linhasEspelhoKitsETabela(const TLista<TProdutoComposto>* kits, bool precoDeVarejo, bool varejoDoCliente) {
    QStringList r;
    if (kits)
        for (const TProdutoComposto* k : *kits) r << linhaEspelhoKit(*k);
    if (!precoDeVarejo)
        r << marcaAtacadoEspelho();
    else if (!varejoDoCliente)
        r << marcaVarejoEspelho();
    return r;
}

bool eLinhaEspelhoTabela(const QString& linha) {
    const QString marca = campoEspelho(linha, 1);
    return marca == marcaAtacadoEspelho() || marca == marcaVarejoEspelho();
}

// --- EspelhoKEGravado.txt ---------------------------------------------------------------

QString linhaMarcaVendaGravada(const TMarcaVendaGravada& marca) {
    QStringList campos{marca.numero, marca.status, QString::number(marca.cdPessoa), QString::number(marca.caixa),
                       marca.data.toString(Qt::ISODate), marca.valor.formatar(4), marca.operacao.texto(),
                       marca.totalNF.formatar(4), QString::number(marca.operador),
                       marca.comPrevendas ? QStringLiteral("S") : QStringLiteral("N"),
                       marca.momento == MomentoDaEscrita::CommitSemResposta ? QStringLiteral("R")
                       : marca.momento == MomentoDaEscrita::AntesDoCommit   ? QStringLiteral("A")
                                                                             : QString()};
    // Only a sale with a panel ticket, comandas or a drawer to open has the
    // fields after the eleventh: every other mark reads as before.
    QStringList comandas;
    for (int c : marca.comandasParaLiberar) comandas << QString::number(c);
    const QString gaveta = marca.gaveta == TMarcaVendaGravada::Gaveta::PorAbrir   ? QStringLiteral("G")
                           : marca.gaveta == TMarcaVendaGravada::Gaveta::Pulsando ? QStringLiteral("P")
                                                                                  : QString();
    // Each optional field also needs the ones before it, because they are found by position. A
    // drawer to open with no ticket and no comandas gives 14 fields, of which 12 and 13 are empty;
    // a ticket alone stops at field 12.
    if (!marca.senhaPainel.isEmpty() || !comandas.isEmpty() || !gaveta.isEmpty()) campos << marca.senhaPainel;
    if (!comandas.isEmpty() || !gaveta.isEmpty()) campos << comandas.join(QLatin1Char(','));
    if (!gaveta.isEmpty()) campos << gaveta;
    return montarLinhaEspelho(campos);
}

TMarcaVendaGravada lerMarcaVendaGravada(const QString& linha) {
    TMarcaVendaGravada m;
    // Stays unknown unless field 11 holds one of the two letters, so a mark without that field
    // does not claim to know how far the write had got.
    m.momento = MomentoDaEscrita::Desconhecido;
    m.numero = campoEspelho(linha, 1);
    m.status = campoEspelho(linha, 2);
    if (m.numero.isEmpty() || m.status.isEmpty())
        throw Excecao(QStringLiteral("A marca de venda gravada não tem o número ou a situação do lançamento."));
    m.cdPessoa = textoParaInteiro(campoEspelho(linha, 3));
    // Both fields must be empty to make it the old form. With just one of them missing the mark is
    // treated as a damaged new one and goes through the checks below.
    if (pegaCampoDelimitado(linha, SEPARADOR_TEXTO, 4).isEmpty() && pegaCampoDelimitado(linha, SEPARADOR_TEXTO, 5).isEmpty()) {
        // The old three-field form (number, status, customer): settled by
        // what it names, on this till.
        m.formaAntiga = true;
        return m;
    }
    m.caixa = textoParaInteiro(campoEspelho(linha, 4));
    m.data = QDate::fromString(campoEspelho(linha, 5), Qt::ISODate);
    const std::optional<Currency> valor = Currency::deTexto(campoEspelho(linha, 6));
    if (!m.data.isValid() || !valor)
        throw Excecao(QStringLiteral("A marca de venda gravada não tem a data ou o valor do lançamento."));
    m.valor = *valor;
    // Since the operations: the store's operation and what its event-log row needs.
    m.operacao = db::Operacao::lida(campoEspelho(linha, 7));
    // From here on nothing stops the reading: a total, operator or letter that cannot be read
    // keeps its default. What identifies the launch was already required above.
    if (const std::optional<Currency> total = Currency::deTexto(campoEspelho(linha, 8))) m.totalNF = *total;
    m.operador = inteiroOu(campoEspelho(linha, 9), 0);
    m.comPrevendas = campoEspelho(linha, 10) == u"S";
    const QString momento = campoEspelho(linha, 11);
    if (momento == u"A") m.momento = MomentoDaEscrita::AntesDoCommit;
    if (momento == u"R") m.momento = MomentoDaEscrita::CommitSemResposta;
    m.senhaPainel = campoEspelho(linha, 12);
    for (const QString& c : campoEspelho(linha, 13).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int comanda = c.trimmed().toInt(&ok);
        // Nothing but this program writes the field; a piece that is no
        // comanda is left out rather than stop the sale's settling.
        if (ok && comanda > 0) m.comandasParaLiberar << comanda;
    }
    const QString gaveta = campoEspelho(linha, 14);
    if (gaveta == u"G") m.gaveta = TMarcaVendaGravada::Gaveta::PorAbrir;
    if (gaveta == u"P") m.gaveta = TMarcaVendaGravada::Gaveta::Pulsando;
    return m;
}

// --- temp_NF.txt ------------------------------------------------------------------------

QString TNFeLocal::nomeTransportadora() const {
    return pegaCampoDelimitado(opcoes.transportadora, SEPARADOR_TEXTO, 1);
}

QStringList linhasNFeLocal(const TOpcoesDestinatarioNFe& opcoes, const TDestinatario2G* dest,
                           const TLista<TItemNF>* itens) {
    // Writes one REG0, one REG1 and a REG2 per item. Without a recipient its fields are empty, and
    // without a list there are no REG2 lines. The carrier text holds its own separator, so it is
    // protected into a single field at the end of REG1, and its code is also written by itself in
    // field 5. The blank fields keep the positions that lerNFeLocal counts on.
    QStringList linhas;
    linhas << montarLinhaEspelho({QStringLiteral("REG0"), QStringLiteral("2"), QString::number(opcoes.natureza),
                                  QString::number(opcoes.indicadorPresenca), QString::number(opcoes.tipoFrete),
                                  opcoes.valorFrete, QString()});
    linhas << montarLinhaEspelho({QStringLiteral("REG1"), dest ? dest->_CODIGO : QString(), QStringLiteral(" "),
                                  dest ? dest->_codigoVendedor : QString(),
                                  pegaCampoDelimitado(opcoes.transportadora, SEPARADOR_TEXTO, 2),
                                  opcoes.transportadora});
    if (itens) {
        for (const TItemNF* item : *itens) {
            linhas << montarLinhaEspelho({QStringLiteral("REG2"), item->_codigo + QLatin1Char('-') + item->_descricao,
                                          item->_CFOP, item->_CST_ICMS, floatParaTexto(item->_pAliquota_ICMS),
                                          floatParaTexto(item->_pIPI), item->_codigoANVISA, QStringLiteral(" "),
                                          floatParaTexto(item->_quantidade), decimal::textoSemZeros(item->_precoUnitario),
                                          item->_codigoProdutoNoDestinatario, item->_unidade, item->_NCM,
                                          item->_codigoSIMPRO});
        }
    }
    return linhas;
}

// Goes by the first field of each line, so the order of the records does not matter and unknown
// ones are ignored. Numeric options that cannot be read become -1, which keeps them apart from a
// real 0.
TNFeLocal lerNFeLocal(const QStringList& linhas) {
    TNFeLocal nota;
    for (const QString& linha : linhas) {
        const QString registro = campoEspelho(linha, 1);
        if (registro == QLatin1String("REG0")) {
            nota.opcoes.tipoLancamento = inteiroOu(campoEspelho(linha, 2), -1);
            nota.opcoes.natureza = inteiroOu(campoEspelho(linha, 3), -1);
            nota.opcoes.indicadorPresenca = inteiroOu(campoEspelho(linha, 4), -1);
            nota.opcoes.tipoFrete = inteiroOu(campoEspelho(linha, 5), -1);
            nota.opcoes.valorFrete = campoEspelho(linha, 6);
        } else if (registro == QLatin1String("REG1")) {
            nota.codigoDestinatario = campoEspelho(linha, 2);
            nota.codigoVendedor = campoEspelho(linha, 4);
            nota.codigoTransportadora = campoEspelho(linha, 5);
            // The carrier text is the rest of the line: one field now, two
            // ("name | code" split by the separator) in files of older versions.
            const QStringList campos = linha.split(SEPARADOR);
            // Cutting at the raw separator and joining from the sixth piece on gives the same text
            // for both forms: "Name¦12" is one piece and is restored to "Name|12", while "Name |
            // 12" is two pieces put together again.
            if (campos.size() >= 6)
                nota.opcoes.transportadora = restaurarCampoEspelho(campos.mid(5).join(SEPARADOR)).trimmed();
        } else if (registro == QLatin1String("REG2")) {
            TItemNFeLocal item;
            const QString codigoDescricao = campoEspelho(linha, 2);
            // Only the first hyphen separates code and description, so "123-Cabo A-B" gives "123"
            // and "Cabo A-B". With no hyphen the whole text is the code and the description is
            // empty.
            const qsizetype traco = codigoDescricao.indexOf(QLatin1Char('-'));
            item.codigo = (traco < 0 ? codigoDescricao : codigoDescricao.left(traco)).trimmed();
            item.descricao = traco < 0 ? QString() : codigoDescricao.mid(traco + 1).trimmed();
            item.CFOP = campoEspelho(linha, 3);
            item.CST_ICMS = campoEspelho(linha, 4);
            item.aliquotaICMS = campoEspelho(linha, 5);
            item.aliquotaIPI = campoEspelho(linha, 6);
            item.codigoANVISA = campoEspelho(linha, 7);
            item.quantidade = campoEspelho(linha, 9);
            item.precoUnitario = campoEspelho(linha, 10);
            item.codigoProdutoNoDestinatario = campoEspelho(linha, 11);
            item.unidade = campoEspelho(linha, 12);
            item.NCM = campoEspelho(linha, 13);
            item.codigoSIMPRO = campoEspelho(linha, 14);
            nota.itens << item;
        }
    }
    return nota;
}

// --- files ------------------------------------------------------------------------------

void gravarLinhasSubstituindo(const QString& caminho, const QStringList& linhas, const AposLinhaGravada& aposLinha) {
    // Lines go to a temporary file that replaces the target at the end. Leaving early by an
    // exception, including one thrown by the callback, discards that file and keeps the previous
    // contents whole.
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly)) falhaGravacao(caminho, arquivo.errorString());
    for (int i = 0; i < linhas.size(); ++i) {
        const QByteArray bytes = toWindows1252(linhas.at(i) + QStringLiteral("\r\n"));
        if (arquivo.write(bytes) != bytes.size()) falhaGravacao(caminho, arquivo.errorString());
        // Called with the index, from 0, of the line just written; at this point the target file
        // still has its old contents.
        if (aposLinha) aposLinha(i);
    }
    // Only here does the new file take the old one's place.
    if (!confirmarArquivoNovo(arquivo)) falhaGravacao(caminho, arquivo.errorString());
}

void acrescentarLinha(const QString& caminho, const QString& linha) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append)) falhaGravacao(caminho, arquivo.errorString());
    const QByteArray bytes = toWindows1252(linha + QStringLiteral("\r\n"));
    // The flush hands the line to the system before returning, so a failure to write shows up here
    // as an exception instead of being lost when the file is closed.
    if (arquivo.write(bytes) != bytes.size() || !arquivo.flush()) falhaGravacao(caminho, arquivo.errorString());
}

// What is kept between calls so that each appended line does not have to find and open the file
// again. Device and inode identify the file that is really open, which its name alone cannot do
// once files are renamed.
struct TArquivoDeLinhas::Estado {
    QString pasta;
    QString nome;
    QString caminho;
    QByteArray caminhoLocal;   // as the system takes it
    QFile arquivo;
    dev_t dispositivo = 0;
    ino_t inode = 0;

    // Whether the name still leads to the file held.
    bool mesmoArquivo() const {
        // Fails when the name is gone, no longer a regular file, or leads to another one. After
        // guardarComData renames the file, for instance, the open handle would still write into
        // the renamed copy; this test is what makes the next line go to a new file.
        struct stat st {};
        return ::stat(caminhoLocal.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == dispositivo
               && st.st_ino == inode;
    }
};

TArquivoDeLinhas::TArquivoDeLinhas() : e_(std::make_unique<Estado>()) {}
// Defined here because the unique_ptr can destroy Estado only where the complete type is known.
TArquivoDeLinhas::~TArquivoDeLinhas() = default;

bool TArquivoDeLinhas::aberto() const { return e_->arquivo.isOpen(); }

void TArquivoDeLinhas::fechar() {
    e_->arquivo.close();
    e_->caminho.clear();
}

// Keeps the file open and opens it again only when the folder or name changes, the handle was
// closed, or the name leads to another file. Any failure closes it before throwing, so the next
// call starts from a fresh opening.
void TArquivoDeLinhas::acrescentar(const QString& pasta, const QString& nome, const QString& linha) {
    Estado& e = *e_;
    if (!e.arquivo.isOpen() || pasta != e.pasta || nome != e.nome || !e.mesmoArquivo()) {
        fechar();
        e.pasta = pasta;
        e.nome = nome;
        e.caminho = acharArquivo(pasta, nome);
        e.caminhoLocal = QFile::encodeName(e.caminho);
        e.arquivo.setFileName(e.caminho);
        if (!e.arquivo.open(QIODevice::WriteOnly | QIODevice::Append)) {
            // Reason and path are copied first because fechar clears the path and closes the file
            // the error text belongs to.
            const QString motivo = e.arquivo.errorString();
            const QString caminho = e.caminho;
            fechar();
            falhaGravacao(caminho, motivo);
        }
        struct stat st {};
        // Asks the open handle, not the name, so the identity recorded is that of the file being
        // written even if the name was moved between the opening and this call.
        if (::fstat(e.arquivo.handle(), &st) != 0) {
            const QString caminho = e.caminho;
            fechar();
            falhaGravacao(caminho, QString::fromLocal8Bit(std::strerror(errno)));
        }
        e.dispositivo = st.st_dev;
        e.inode = st.st_ino;
    }
    const QByteArray bytes = toWindows1252(linha + QStringLiteral("\r\n"));
    if (e.arquivo.write(bytes) != bytes.size() || !e.arquivo.flush()) {
        const QString motivo = e.arquivo.errorString();
        const QString caminho = e.caminho;
        fechar();
        falhaGravacao(caminho, motivo);
    }
}

// Stops at the first empty line, so nothing after it is returned. The text "a\r\nb\r\n" splits
// into "a", "b" and an empty piece, and gives two lines. An empty file gives an empty list, while
// one that cannot be opened throws.
QStringList lerLinhasAteVazia(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Excecao(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                          .arg(nomeDoArquivo(caminho), arquivo.errorString()));
    const QString texto = fromWindows1252(arquivo.readAll());
    QStringList linhas;
    for (QString linha : texto.split(QLatin1Char('\n'))) {
        if (linha.endsWith(QLatin1Char('\r'))) linha.chop(1);
        if (linha.isEmpty()) break;
        linhas << linha;
    }
    return linhas;
}

// Renames each file in its own folder with the time added before the extension, as in
// "EspelhoKE-<time>.txt", and returns the new names without the folder. Files that do not exist
// are skipped. A rename that fails throws, and the files already renamed keep their new names.
QStringList guardarComData(const QStringList& caminhos, const QDateTime& quando) {
    const QString carimbo = quando.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QStringList guardados;
    for (const QString& caminho : caminhos) {
        if (!QFileInfo::exists(caminho)) continue;
        const QFileInfo info(caminho);
        const QString base = info.completeBaseName() + QLatin1Char('-') + carimbo;
        const QString extensao = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
        QString nome = base + extensao;
        // A name already taken gets "-2", then "-3" and so on, so two sets kept within the same
        // second do not collide.
        for (int n = 2; QFileInfo::exists(info.dir().filePath(nome)); ++n)
            nome = base + QLatin1Char('-') + QString::number(n) + extensao;
        QFile arquivo(caminho);
        if (!arquivo.rename(info.dir().filePath(nome)))
            throw Excecao(QStringLiteral("Não foi possível guardar o arquivo %1 como %2: %3")
                              .arg(nomeDoArquivo(caminho), nome, arquivo.errorString()));
        guardados << nome;
    }
    return guardados;
}

// --- the replay --------------------------------------------------------------------------

TResultadoReplay reproduzirEspelhos(const QString& caminhoItens, const QString& caminhoDestinatario,
                                    ITelaEspelho& passos,
                                    const std::function<void(const TLinhaEspelhoDestinatario&)>& aoLerDestinatario) {
    // Problems met on the way are recorded in the result, not thrown: parada holds what stopped or
    // failed, linhasDeixadasDeFora what was skipped with its reason, and linhasNaoTentadas the
    // item lines never reached, counted from 1. An unreadable recipient file still throws, and so
    // does an unreadable item file when the sale has no pre-sales.
    TResultadoReplay r;
    const QStringList linhasDestinatario = lerLinhasAteVazia(caminhoDestinatario);
    // The item lines a stop before them leaves out.
    const auto naoTentadasDesde = [&](int primeira) {
        QStringList linhas;
        try {
            linhas = lerLinhasAteVazia(caminhoItens);
        } catch (const Excecao&) {
            // Nothing to list: the file cannot be read.
        }
        for (int i = primeira; i < linhas.size(); ++i) r.linhasNaoTentadas << i + 1;
    };
    r.restaurada = true;
    // With pre-sale lines the item mirror holds their items too, which come
    // back with them, and the lines no pre-sale holds (items read beside
    // them, the loyalty prize's): only those are replayed from the mirror,
    // and in their place (a line written before the pre-sales' items goes
    // back before they are loaded again), so the lines keep the order they
    // had on screen. A mirror written before the pre-sales' items were
    // marked tells only the prize's line apart.
    bool comPrevendas = false;
    bool marcados = false;
    // The imported orders not imported again yet; the item lines they
    // brought come with them.
    QList<TLinhaEspelhoPedido> pedidos;
    // A first pass over the recipient file, starting after the recipient's own line. It has to
    // finish before any step runs, because whether there are pre-sales and whether their items are
    // marked decides how every item line is treated.
    for (int i = 1; i < linhasDestinatario.size(); ++i) {
        const QString& l = linhasDestinatario.at(i);
        marcados = marcados || eLinhaEspelhoItensMarcados(l);
        if (campoEspelho(l, 1) == marcaPedidoEspelho()) {
            if (const std::optional<TLinhaEspelhoPedido> p = lerLinhaEspelhoPedido(l))
                pedidos << *p;
            else   // its lines come only with it: told, never dropped in silence
                r.linhasDeixadasDeFora << QStringLiteral("pedido sem número no espelho do destinatário");
            continue;
        }
        comPrevendas = comPrevendas || (campoEspelho(l, 1) != marcaPremioEspelho() &&
                                        campoEspelho(l, 1) != marcaComandaEspelho() &&
                                        campoEspelho(l, 1) != marcaDescontoEspelho() &&
                                        campoEspelho(l, 1) != marcaKitEspelho() &&
                                        !eLinhaEspelhoTabela(l) && !eLinhaEspelhoItensMarcados(l));
    }
    const auto doPedido = [](const QString& linha) {
        return linha.trimmed().endsWith(QLatin1Char('|') + marcaPedidoEspelho());
    };
    // A stop before the orders: each is named as not imported.
    const auto pedidosNaoTentados = [&] {
        for (const TLinhaEspelhoPedido& p : pedidos)
            r.linhasDeixadasDeFora << QStringLiteral("pedido %1: não importado depois da parada").arg(p.numero);
        pedidos.clear();
    };
    // The orders imported with at most `prevendas` pre-sales in the sale (an
    // order's lines take their gross or net price by whether one was there),
    // or all that are left; one that cannot be stays out, named, and the rest
    // of the sale stays.
    const auto importarPedidos = [&](std::optional<int> prevendas) {
        // An order recorded with one pre-sale before it waits while the count is 0 and is imported
        // once it reaches 1. It is removed from the list before the attempt, so a failed order is
        // reported once and not tried again.
        for (qsizetype k = 0; k < pedidos.size();) {
            const TLinhaEspelhoPedido p = pedidos.at(k);
            if (prevendas && (p.prevendasAntes < 0 || p.prevendasAntes > *prevendas)) {
                ++k;
                continue;
            }
            pedidos.removeAt(k);
            try {
                passos.reimportarPedido(p);
                r.pedidos << p.numero;
            } catch (const std::exception& e) {
                r.linhasDeixadasDeFora << QStringLiteral("pedido %1: %2").arg(p.numero, mensagemDe(e));
            }
        }
    };
    // With marked mirrors this is true for every line that is not a pre-sale's, not only for the
    // prize's. Without marks only the prize's line can be told apart.
    const auto doPremio = [marcados](const QString& linha) {
        return marcados ? !linha.trimmed().endsWith(marcaPrevendaEspelho())
                        : linha.trimmed().endsWith(marcaPremioEspelho());
    };
    QStringList linhas;
    if (comPrevendas) {
        try {
            linhas = lerLinhasAteVazia(caminhoItens);
        } catch (const Excecao&) {
            // No prize line to give back: the pre-sales still come back.
        }
    }
    // For a mirror with two loose lines, a pre-sale item and another loose line this gives 2: the
    // first two are replayed before the pre-sales are loaded and the last one after them.
    int antesDasPrevendas = 0;   // the prize lines written before any pre-sale item
    while (comPrevendas && antesDasPrevendas < linhas.size() && doPremio(linhas.at(antesDasPrevendas)))
        ++antesDasPrevendas;
    QString descontoDoPagamento;   // its line in the recipient file
    QList<TLinhaEspelhoKit> kits;  // read now, put back once the lines are
    bool kitIlegivel = false;
    std::optional<bool> varejo;   // the table's line, put back once the lines are
    int proxima = 0;   // the next item line to replay
    // The item lines up to `ate` (excluded); false when a step stopped the
    // replay. A prize line beside pre-sales that does not come back is left
    // out (its prize then is not restored) and the pre-sales still are.
    const auto reentrarAte = [&](int ate) {
        // The position is kept outside the function, so the second call goes on where the first
        // ended and no line is replayed twice.
        for (; proxima < ate; ++proxima) {
            const int i = proxima;
            // The first line of an order brings the whole order in at this place; its other lines
            // find it already gone from the list. If the order still waits for more pre-sales, the
            // line is passed over and the order comes later.
            if (doPedido(linhas.at(i))) {   // comes with its order, imported in its place
                importarPedidos(r.prevendas);
                continue;
            }
            // Tested on the raw text before parsing, so an unreadable pre-sale line is not
            // reported here; in a marked mirror the cancelling step below reports it. The parsed
            // mark is checked again after the reading.
            if (comPrevendas && !doPremio(linhas.at(i))) continue;
            TLinhaEspelhoItem item;
            try {
                item = lerLinhaEspelhoItem(linhas.at(i));
            } catch (const Excecao& e) {
                // Damage in the file: never a line at 0; the rest of the sale comes back.
                r.linhasDeixadasDeFora << QStringLiteral("linha %1: %2").arg(i + 1).arg(e.mensagem());
                continue;
            }
            if (comPrevendas && (marcados ? item.prevenda : !item.premio)) continue;
            try {
                passos.reentrarItem(item);
            } catch (const std::exception& e) {
                // Beside pre-sales a failed line is noted and the loop goes on. In a sale made
                // only of items the replay stops at it, and the lines after it are listed as not
                // tried, except those of orders, which are named by their order.
                if (comPrevendas) {
                    r.linhasDeixadasDeFora << QStringLiteral("linha %1: %2").arg(i + 1).arg(mensagemDe(e));
                    continue;
                }
                r.parada = QStringLiteral("linha %1: %2").arg(i + 1).arg(mensagemDe(e));
                for (int j = i + 1; j < linhas.size(); ++j)
                    if (!doPedido(linhas.at(j))) r.linhasNaoTentadas << j + 1;
                pedidosNaoTentados();
                return false;
            }
            ++r.itens;
            r.linhasRestauradas << i + 1;
        }
        return true;
    };
    for (int i = 0; i < linhasDestinatario.size(); ++i) {
        if (i == 0) {
            const TLinhaEspelhoDestinatario d = lerLinhaEspelhoDestinatario(linhasDestinatario.at(0));
            r.indPres = d.indPres;
            // Called before the check of the document type, so the caller gets the recipient even
            // when nothing is going to be restored.
            if (aoLerDestinatario) aoLerDestinatario(d);
            // A mirror of the NF-e tab restores nothing at all.
            if (!d.isNFC()) {
                r.restaurada = false;
                naoTentadasDesde(0);
                return r;
            }
            try {
                passos.restaurarDestinatario(d);
            } catch (const std::exception& e) {
                r.parada = QStringLiteral("destinatário: ") + mensagemDe(e);
                naoTentadasDesde(0);
                pedidosNaoTentados();
                return r;
            }
        } else if (eLinhaEspelhoItensMarcados(linhasDestinatario.at(i)) ||
                   campoEspelho(linhasDestinatario.at(i), 1) == marcaPedidoEspelho()) {
            // Read above.
        } else if (campoEspelho(linhasDestinatario.at(i), 1) == marcaPremioEspelho()) {
            // Only the id is kept now; the prize is restored after the items and the orders.
            r.premio = lerLinhaEspelhoPremio(linhasDestinatario.at(i));
        } else if (campoEspelho(linhasDestinatario.at(i), 1) == marcaDescontoEspelho()) {
            // Read now, put on the lines once they are back.
            descontoDoPagamento = linhasDestinatario.at(i);
        } else if (campoEspelho(linhasDestinatario.at(i), 1) == marcaKitEspelho()) {
            if (const std::optional<TLinhaEspelhoKit> k = lerLinhaEspelhoKit(linhasDestinatario.at(i))) {
                kits << *k;
            } else {
                kitIlegivel = true;
                r.linhasDeixadasDeFora << QStringLiteral("kit: ") + linhasDestinatario.at(i);
            }
        } else if (eLinhaEspelhoTabela(linhasDestinatario.at(i))) {
            // Stays unset when there is no such line, which is different from false: unset leaves
            // the table as it is, false forces wholesale.
            varejo = campoEspelho(linhasDestinatario.at(i), 1) == marcaVarejoEspelho();
        } else if (campoEspelho(linhasDestinatario.at(i), 1) == marcaComandaEspelho()) {
            try {
                passos.restaurarComanda(lerLinhaEspelhoComanda(linhasDestinatario.at(i)));
            } catch (const std::exception& e) {
                r.parada = QStringLiteral("comanda: ") + mensagemDe(e);
                pedidosNaoTentados();
                return r;
            }
        } else {
            // Runs before the first pre-sale only. Its answer can be ignored because a failed line
            // never stops the replay when there are pre-sales. Orders that came before this
            // pre-sale are imported next, while the count is still the one they were recorded
            // with.
            if (r.prevendas == 0) reentrarAte(antesDasPrevendas);
            importarPedidos(r.prevendas);
            // Starts as the text of the file, so that the message can name the pre-sale even when
            // the number itself is what fails to convert.
            QString numero = campoEspelho(linhasDestinatario.at(i), 1);
            try {
                const TLinhaEspelhoPrevenda p = lerLinhaEspelhoPrevenda(linhasDestinatario.at(i));
                numero = QString::number(p.numero);
                if (p.comanda)
                    passos.recarregarPrevendaDeComanda(p.numero);
                else
                    passos.recarregarPrevenda(p.numero);
                if (!p.linhasLidas.isEmpty()) passos.manterLinhasLidasDaPrevenda(p.numero, p.linhasLidas);
            } catch (const std::exception& e) {
                r.parada = QStringLiteral("pré-venda %1: %2").arg(numero, mensagemDe(e));
                // The lines the mirror would still have given back (not the
                // pre-sales' own, which come only with them).
                for (int j = proxima; j < linhas.size(); ++j)
                    if (doPremio(linhas.at(j)) && !doPedido(linhas.at(j))) r.linhasNaoTentadas << j + 1;
                pedidosNaoTentados();
                return r;
            }
            // Counted only once the pre-sale is loaded, since importarPedidos compares the orders'
            // recorded counts with it.
            ++r.prevendas;
        }
    }
    // The prize, once the lines it may need are back.
    const auto premio = [&r, &passos] {
        if (r.premio <= 0) return;
        try {
            passos.restaurarPremio(r.premio);
        } catch (const std::exception& e) {
            r.parada = QStringLiteral("prêmio de fidelidade %1: %2").arg(r.premio).arg(mensagemDe(e));
        }
    };
    // Read here without a catch, unlike the reading beside pre-sales: in a sale made only of items
    // there is nothing else to bring back, so the error goes to the caller. With pre-sales the
    // list is already loaded and the next call replays what was left.
    if (!comPrevendas) linhas = lerLinhasAteVazia(caminhoItens);
    if (!reentrarAte(linhas.size())) return r;
    // The pre-sales' items cancelled before the stop, cancelled again. A
    // pre-sale line that cannot be read cannot be paired: nothing is
    // cancelled then (an item too many is seen; one too few is not).
    if (comPrevendas && marcados) {
        // Collects the pre-sales' lines, which the item loop passed over, as the list of what was
        // still in the sale. The screen can then cancel the reloaded items that have no line in
        // it.
        QList<TLinhaEspelhoItem> dasPrevendas;
        bool todasLidas = true;
        for (int i = 0; i < linhas.size(); ++i) {
            if (doPremio(linhas.at(i))) continue;
            try {
                dasPrevendas << lerLinhaEspelhoItem(linhas.at(i));
            } catch (const Excecao& e) {
                r.linhasDeixadasDeFora << QStringLiteral("linha %1: %2").arg(i + 1).arg(e.mensagem());
                todasLidas = false;
            }
        }
        if (todasLidas) {
            try {
                passos.cancelarItensDePrevendaForaDoEspelho(dasPrevendas);
            } catch (const std::exception& e) {
                r.parada = QStringLiteral("itens cancelados das pré-vendas: ") + mensagemDe(e);
            }
        }
    }
    // The orders still to import.
    importarPedidos(std::nullopt);
    // What the item editor had written to the orders' lines, on the lines
    // imported again.
    if (!r.pedidos.isEmpty()) {
        // Needed only if at least one order came back, as the edits go on the lines the orders
        // brought. The mirror's order lines are parsed just for their editor's group.
        QList<TLinhaEspelhoItem> editadas;
        for (const QString& l : linhas) {
            if (!doPedido(l)) continue;
            try {
                const TLinhaEspelhoItem item = lerLinhaEspelhoItem(l);
                if (item.edicao) editadas << item;
            } catch (const Excecao&) {
                // Never replayed: the order brings the line.
            }
        }
        if (!editadas.isEmpty()) {
            try {
                passos.restaurarEdicoesDosPedidos(editadas);
            } catch (const std::exception& e) {
                r.parada = QStringLiteral("linhas editadas dos pedidos: ") + mensagemDe(e);
            }
        }
    }
    premio();
    // Adds to an earlier stop instead of replacing it, so failures in both the kits and the table
    // are told together, as "kits: ...; tabela de varejo: ...".
    const auto somarParada = [&r](const QString& parada) {
        r.parada = r.parada.isEmpty() ? parada : r.parada + QStringLiteral("; ") + parada;
    };
    // The kits and the table, once the lines they cover are back. A kit line
    // that cannot be read leaves the list as the lines brought it (half a
    // list would miss a kit the other half has).
    if (!kits.isEmpty() && !kitIlegivel) {
        try {
            passos.restaurarKits(kits);
            // Recorded only after the step succeeded, like the table flags below, so the result
            // names what was really restored.
            r.kits = kits;
        } catch (const std::exception& e) {
            somarParada(QStringLiteral("kits: ") + mensagemDe(e));
        }
    }
    if (varejo) {
        try {
            if (*varejo) {
                passos.restaurarVarejo();
                r.varejo = true;
            } else {
                passos.restaurarAtacado();
                r.atacado = true;
            }
        } catch (const std::exception& e) {
            somarParada((*varejo ? QStringLiteral("tabela de varejo: ") : QStringLiteral("tabela de atacado: ")) +
                        mensagemDe(e));
        }
    }
    // The payment screen's percentage on the lines that came back.
    if (descontoDoPagamento.isEmpty()) return r;
    const auto parar = [&r](const QString& motivo) {
        const QString parada = QStringLiteral("desconto do pagamento: ") + motivo;
        r.parada = r.parada.isEmpty() ? parada : r.parada + QStringLiteral("; ") + parada;
    };
    const std::optional<Currency> percentual = lerLinhaEspelhoDesconto(descontoDoPagamento);
    if (!percentual) {
        parar(QStringLiteral("o percentual '%1' não pôde ser lido").arg(campoEspelho(descontoDoPagamento, 2)));
        return r;
    }
    // Recorded before it is applied, so the caller learns the percentage even when it is zero or
    // the step below fails. Zero needs no step, as it would change no line.
    r.descontoDoPagamento = *percentual;
    if (percentual->eZero()) return r;
    try {
        passos.restaurarDescontoDoPagamento(*percentual);
    } catch (const std::exception& e) {
        parar(mensagemDe(e));
    }
    return r;
}
