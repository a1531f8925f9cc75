/*
 * Splits a card amount into dated instalments, checks them after editing and stores them as one
 * Lancto row with its Parcela rows. The readers fill the form's lists and give the fee percentage,
 * the proposal fills its grid, and the edited rows come back to gravarRecebimentoCartao. That
 * function runs the same check again before it opens a transaction, so a refused set of rows
 * touches no table. The functions keep no state between calls: what they share is the
 * ten-character document width and the numbering of TipoCartaoReceber, which selects the fee
 * column and is stored with the launch.
 */
#include "customers/ReceberCartao.h"

#include "core/EscritaEmDuvida.h"
#include "core/Funcoes.h"
#include "core/RecebivelCartao.h"
#include "payment/TransacaoCartao.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/money/TextoDecimal.h"

#include <QSet>

#include <algorithm>

namespace {

int intervaloDias(TipoCartaoReceber tipo) { return tipo == TipoCartaoReceber::Debito ? 1 : 30; }

// valor x taxa% / 100, exact, to the cent with halves away from zero.
Currency taxaSobre(Currency valor, double taxa) {
    return Currency::produtoArredondado(valor, Currency::deDouble(taxa), 100, 2);
}

}  // namespace

QString documentoParcelaCartao(const QString& lancamento, int indice, int quantidade) {
    const QString doc = lancamento.trimmed() + QLatin1Char('-') + QString::number(indice) + QLatin1Char('/') +
                        QString::number(quantidade);
    // The tail is kept because the part that tells instalments apart stands there:
    // "123456789012-1/3" has 16 characters and becomes "789012-1/3".
    return doc.size() > LARGURA_DOCUMENTO_CARTAO ? doc.right(LARGURA_DOCUMENTO_CARTAO) : doc;
}

QList<TParcelaCartao> proporParcelasCartao(const QString& lancamento, Currency valor, TipoCartaoReceber tipo,
                                           int quantidade, const QDate& dataNegocio) {
    // ParcelaAdm also gets a single row here, whatever count is passed. A count of zero or less
    // leaves before the division below.
    const int n = tipo == TipoCartaoReceber::ParcelaLoja ? quantidade : 1;
    QList<TParcelaCartao> r;
    if (n <= 0) return r;
    // Each share cut to the cent, the remainder on the last: never more than the amount.
    const Currency parte = Currency::deBruto(valor.bruto() / n / 100 * 100);
    Currency soma;
    QDate vencimento = dataNegocio;
    for (int i = 1; i <= n; ++i) {
        TParcelaCartao p;
        p.numero = i;
        p.documento = documentoParcelaCartao(lancamento, i, n);
        // The last row takes what is left, so the cut fractions are not lost: 100.00 in 3 gives
        // 33.33, 33.33 and 33.34. An amount too small to share, such as 0.05 in 12, gives rows of
        // 0.00, which validarParcelasCartao refuses.
        p.valor = i < n ? parte : valor - soma;
        soma += p.valor;
        // Counted in days from the previous due date, not in calendar months: from 10 January,
        // 30-day steps give 9 February and then 11 March in a common year.
        vencimento = vencimento.addDays(intervaloDias(tipo));
        p.vencimento = vencimento;
        r << p;
    }
    return r;
}

QString validarParcelasCartao(const QList<TParcelaCartao>& parcelas, Currency valor) {
    QSet<QString> vistos;
    Currency soma;
    for (int i = 0; i < parcelas.size(); ++i) {
        const TParcelaCartao& p = parcelas.at(i);
        // The same reduction gravarRecebimentoCartao applies when it stores the document, so
        // duplicates are judged on the stored form: "12345678901" and "12345678902" both become
        // "1234567890" and the second is refused. The two places must change together.
        const QString doc = QString(p.documento).remove(QLatin1Char(' ')).left(LARGURA_DOCUMENTO_CARTAO);
        if (doc.isEmpty() || vistos.contains(doc)) return QStringLiteral("Erro na digitação dos nº de documento!");
        vistos.insert(doc);
        // Equal dates are refused too. The test on i keeps the first row from looking at a row
        // before it.
        if (!p.vencimento.isValid() || (i > 0 && p.vencimento <= parcelas.at(i - 1).vencimento))
            return QStringLiteral("Erro nas datas!");
        // Tested row by row before the total, since a negative row could otherwise be balanced by
        // a larger one and still add up.
        if (p.valor <= Currency()) return QStringLiteral("O valor de cada parcela tem que ser maior que zero!");
        soma += p.valor;
    }
    if (soma != valor)
        return QStringLiteral("A soma das parcelas (R$ ") + decimal::formatarMoeda(soma, true) +
               QStringLiteral(") difere do valor em cartão (R$ ") +
               decimal::formatarMoeda(valor, true) + QStringLiteral(")!");
    return {};
}

// The companies in the sale's card dialog's order (one rule, in payment/).
QList<QPair<QString, int>> lerAdministradorasCartao(db::Conexao& conexao) {
    QList<QPair<QString, int>> r;
    for (const TAdministradoraCartao& a : administradorasDoCartao(conexao)) r << qMakePair(a.nome, a.codigo);
    return r;
}

// The company's cards by the name as the list shows it (in capitals, A to
// Z, compared here as above), then by code.
QList<QPair<QString, int>> lerCartoesDaAdministradora(db::Conexao& conexao, int administradora) {
    db::Query q(conexao);
    // Upper-cased here, not by the engine: SQLite's UPPER folds only ASCII letters.
    q.setSQL(QStringLiteral("Select P.nmPessoa as nome, P.cdPessoa From Pessoa P {NOLOCK} "
                            "INNER JOIN Cartao C {NOLOCK} ON P.cdPessoa = C.cdPessoa "
                            "Where (UPPER(RTRIM(COALESCE(P.dsAtivo, 'N'))) = 'S' or P.cdPessoa < 10) and C.idADM = :ADM"));
    q.param(QStringLiteral("ADM"), administradora);
    q.open();
    QList<QPair<QString, int>> r;
    for (; !q.eof(); q.next())
        r << qMakePair(q.campo(QStringLiteral("nome")).asString().trimmed().toUpper(),
                       q.campo(QStringLiteral("cdPessoa")).asInteger());
    q.close();
    // Sorted after the names were trimmed and upper-cased, since the query itself gives no order.
    // The comparison goes by character code, not by locale, so an accented initial comes after Z;
    // equal names fall back to the code, which keeps the order stable between readings.
    std::sort(r.begin(), r.end(), [](const QPair<QString, int>& a, const QPair<QString, int>& b) {
        if (const int c = QString::compare(a.first, b.first); c != 0) return c < 0;
        return a.second < b.second;
    });
    return r;
}

double lerTaxaCartao(db::Conexao& conexao, int cdCartao, TipoCartaoReceber tipo) {
    // Indexed by the value of TipoCartaoReceber, so the order here must follow that enum and not
    // the numbers in the column names: Debito is 1 and reads nrTaxa20, ParcelaLoja is 2 and reads
    // nrTaxa11.
    static const char* const colunas[] = {"nrTaxa", "nrTaxa20", "nrTaxa11", "nrTaxa12"};
    const QString coluna = QString::fromLatin1(colunas[static_cast<int>(tipo)]);
    db::Query q(conexao);
    q.setSQL(QStringLiteral("SELECT C.nrTaxa, C.nrTaxa11, C.nrTaxa12, C.nrTaxa20 FROM Cartao C {NOLOCK} "
                            "Where C.cdPessoa = :CARTAO"));
    q.param(QStringLiteral("CARTAO"), cdCartao);
    q.open();
    // The fee to two decimals, halves away from zero on its stored decimal.
    const Currency taxa = q.eof() || q.campo(coluna).isNull() ? Currency() : q.campo(coluna).asCurrency();
    q.close();
    return taxa.arredondada(2).paraDouble();
}

QString gravarRecebimentoCartao(db::Conexao& conexao, const TRecebimentoCartao& r, db::Operacao* operacao) {
    if (r.cdCartao <= 0) throw Excecao(QStringLiteral("Campos obrigatórios não preenchidos!"));
    if (r.parcelas.isEmpty())
        throw Excecao(r.tipo == TipoCartaoReceber::ParcelaLoja
                          ? QStringLiteral("Informe a quantidade de parcelas!")
                          : QStringLiteral("Campos obrigatórios não preenchidos!"));
    const QString erro = validarParcelasCartao(r.parcelas, r.valor);
    if (!erro.isEmpty()) throw Excecao(erro);

    db::Operacao propria;
    if (!operacao) propria = db::novaOperacao(QStringLiteral("RECEBIVEL"), 0, r.lancamento.left(12));
    // Preparation comes before the transaction opens, the key is registered inside it. Key and
    // rows are thus committed together or not at all, which is what lets a later look-up by key
    // answer for the rows.
    db::prepararOperacao(conexao);
    db::Transacao t(conexao);
    db::registrarOperacao(conexao, operacao ? *operacao : propria);
    db::Query q(conexao);
    // The number is chosen inside the transaction that inserts it, so the choice and its use are
    // not separated. When none is free, the exception leaves before the commit and the key
    // registered above does not stay either.
    const QString lancamento =
        primeiroNumeroLivreDeRecebivel(q, r.cdCartao, numerosDeRecebivelCartao(r.lancamento.left(12), 15, 15, false));
    if (lancamento.isEmpty())
        throw Excecao(QStringLiteral("O lançamento %1 já tem todos os recebimentos em cartão possíveis desta "
                                     "administradora.")
                          .arg(r.lancamento.trimmed()));
    q.setSQL(QStringLiteral(
        "Insert Into Lancto (dsLancamento, cdPessoa, dsStatus, cdComissao, dtEmissao, nrParcelas, vlValor, dsUf, "
        "cdTipo, vlDesconto, vlAcrescimo, vlComissao, CDCONVENIO, dsFlag, cdTipoCartao) "
        "Values (:LANCTO, :CDPESSOA, 'B', :CDCOMISSAO, :EMISSAO, :PARCELAS, :VALOR, 'SE', 22, :DESCONTO, 0, 0, "
        ":CDCONVENIO, '1', :TIPOCARTAO)"));
    bool ok = false;
    // An operator code that is not a whole number, or is empty, is stored as null instead of as
    // operator 0.
    const int operador = r.codigoOperador.trimmed().toInt(&ok);
    q.param(QStringLiteral("LANCTO"), lancamento);
    q.param(QStringLiteral("CDPESSOA"), r.cdCartao);
    if (ok) q.param(QStringLiteral("CDCOMISSAO"), operador);
    else q.paramNulo(QStringLiteral("CDCOMISSAO"));
    q.param(QStringLiteral("EMISSAO"), r.dataNegocio);
    q.param(QStringLiteral("PARCELAS"), static_cast<int>(r.parcelas.size()));
    q.param(QStringLiteral("VALOR"), r.valor);
    q.param(QStringLiteral("DESCONTO"), taxaSobre(r.valor, r.taxa));
    q.param(QStringLiteral("CDCONVENIO"), r.cdCartao);
    // The stored type counts from 1 while the enum counts from 0: Debito, 1 here, is stored as 2.
    q.param(QStringLiteral("TIPOCARTAO"), static_cast<int>(r.tipo) + 1);
    q.execSQL();

    q.setSQL(QStringLiteral(
        "Insert Into Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, vlValor, dtVencimento, "
        "vlAcrescimo, vlDesconto, vlAmortizado, dsObservacao) "
        "Values (:LANCAMENTO, :CDPESSOA, 'B', :N_PARCELAS, :DOCUMENTO, :VALOR, :DT_VENCTO, 0, :DESCONTO, 0, "
        "'Recebimento de contas')"));
    // The fee on the whole, shared by the instalments: each takes the fee on
    // the amount up to it less the fee on the amount before it, so they add
    // up to the launch's fee and each stays within a cent of its own.
    Currency acumulado;
    // For 100.00 in 3 at 2.50% the running fees are 0.83, 1.67 and 2.50, so the rows get 0.83,
    // 0.84 and 0.83. Rounding each row by itself would give 0.83 three times, a cent short of the
    // launch's 2.50.
    Currency taxaAteAqui;
    for (const TParcelaCartao& p : r.parcelas) {
        acumulado += p.valor;
        const Currency taxaAteEsta = taxaSobre(acumulado, r.taxa);
        const Currency taxaDaParcela = taxaAteEsta - taxaAteAqui;
        taxaAteAqui = taxaAteEsta;
        q.param(QStringLiteral("LANCAMENTO"), lancamento);
        q.param(QStringLiteral("CDPESSOA"), r.cdCartao);
        q.param(QStringLiteral("N_PARCELAS"), p.numero);
        q.param(QStringLiteral("DOCUMENTO"),
                QString(p.documento).remove(QLatin1Char(' ')).left(LARGURA_DOCUMENTO_CARTAO));
        q.param(QStringLiteral("VALOR"), p.valor);
        q.param(QStringLiteral("DT_VENCTO"), p.vencimento);
        q.param(QStringLiteral("DESCONTO"), taxaDaParcela);
        q.execSQL();
    }
    confirmarEscrita(t);
    return lancamento;
}
