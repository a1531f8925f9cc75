/*
 * Gives card-company receivables their numbers and works out which sale a stored receivable
 * belongs to. For writing, a launch's number is expanded into a series of candidates and the first
 * free one is picked under a numbering lock. For reading, the receivables numbered in a sale's
 * series are fetched for its emission day, their till rows are matched against those of the sales
 * holding the number, and the row verdicts are combined per receivable. The note query repeats
 * that reading for each sale it selects. Both directions rest on the same series, so its C++ and
 * SQL forms must change together.
 */
#include "core/RecebivelCartao.h"

#include "core/HistoricosCaixa.h"
#include "core/LancamentoNaNota.h"
#include "core/NumeracaoMaxMaisUm.h"
#include "core/PartesLancamento.h"
#include "platform/db/Conexao.h"
#include "platform/db/Dialeto.h"

#include <QHash>
#include <QMap>
#include <cstdlib>
#include <limits>

QStringList numerosDeRecebivelCartao(const QString& numero, int prefixos, int largura, bool cortar) {
    const QString base = numero.trimmed();
    QStringList r;
    // With 4 prefixes and width 10, "123" gives "123", "0123" up to "0000123". "1234567890" gives
    // itself, "0123456789", "0012345678" and so on when cutting, but only itself when not cutting.
    for (int zeros = 0; zeros <= prefixos; ++zeros) {
        // The bare number is exempt from this stop, so even without `cortar` a number wider than
        // `largura` is still cut by left().
        if (!cortar && zeros > 0 && base.size() + zeros > largura) break;
        const QString n = QString(QString(zeros, QLatin1Char('0')) + base).left(largura);
        // Cutting can produce the same text again: ten zeros stay ten zeros under every prefix and
        // are listed once.
        if (!n.isEmpty() && !r.contains(n)) r << n;
    }
    return r;
}

QString primeiroNumeroLivreDeRecebivel(db::Query& q, int cdPessoa, const QStringList& candidatos,
                                       const QSet<QString>& reservados) {
    // Leaves before the lock is taken; an empty list would also produce an invalid "in ()".
    if (candidatos.isEmpty()) return {};
    // The lock must come before the read, or two tills could both see the same number as free.
    bloquearNumeracoes(q, {QStringLiteral("RecebivelCartao")});
    QStringList marcas;
    for (int i = 0; i < candidatos.size(); ++i) marcas << QStringLiteral(":N%1").arg(i);
    // Under the engine's range lock where it has one (SQL Server), so that
    // the number stays free until the commit.
    q.setSQL(QStringLiteral("Select dsLancamento From Lancto {HOLDLOCK} Where cdPessoa = :PESSOA and %2 "
                            "and dsLancamento in (%1)")
                 .arg(marcas.join(QStringLiteral(", ")), lancamento::recebivelDeCartao()));
    q.param(QStringLiteral("PESSOA"), cdPessoa);
    for (int i = 0; i < candidatos.size(); ++i) q.param(QStringLiteral("N%1").arg(i), candidatos.at(i));
    q.open();
    // Starting from the reserved numbers lets a caller choose several numbers before storing them
    // without getting the same one twice.
    QSet<QString> ocupados = reservados;
    for (; !q.eof(); q.next()) ocupados.insert(q.campo(0).asString().trimmed());
    q.close();
    // The order of the candidates decides, not the order of the rows, which is why the query needs
    // no ORDER BY.
    for (const QString& n : candidatos)
        if (!ocupados.contains(n)) return n;
    return {};
}

bool recebivelCartaoDaVenda(const TLinhaCaixaDeVenda& recebivel, int cliente, const QList<TLinhaCaixaDeVenda>& daVendas) {
    // The largest distance stands for "time unknown", so a row with a time is always nearer than
    // one without.
    constexpr qint64 semHora = std::numeric_limits<qint64>::max();
    QMap<int, qint64> maisPerto;   // per sale's customer: its nearest row's distance in time
    for (const TLinhaCaixaDeVenda& v : daVendas) {
        // Null tills or shifts compare equal to each other, so a row written without them can
        // still match one that also lacks them.
        if (v.emissao != recebivel.emissao || v.dia != recebivel.dia || v.caixa != recebivel.caixa ||
            v.turno != recebivel.turno)
            continue;
        const qint64 distancia = v.hora.isValid() && recebivel.hora.isValid()
                                     ? std::abs(v.hora.msecsTo(recebivel.hora))
                                     : semHora;
        const auto i = maisPerto.find(v.cdPessoa);
        if (i == maisPerto.end())
            maisPerto.insert(v.cdPessoa, distancia);
        else if (distancia < *i)
            *i = distancia;
    }
    const auto propria = maisPerto.constFind(cliente);
    if (propria == maisPerto.constEnd()) return false;
    // With a single customer matching there is nothing to tell apart, so missing times do not
    // matter here.
    if (maisPerto.size() == 1) return true;
    if (*propria == semHora) return false;
    // Equality also refuses. If this sale's nearest row is 5 ms away, another customer's at 29500
    // ms leaves it the winner, while another's at 5 ms gives the receivable to neither.
    for (auto i = maisPerto.constBegin(); i != maisPerto.constEnd(); ++i)
        if (i.key() != cliente && *i <= *propria) return false;
    return true;
}

namespace {
// RTRIM(<recebivel>.dsLancamento) in the series of <venda>.dsLancamento as
// numerosDeRecebivelCartao(numero, 4, 10, true) writes it: the number, then
// with one to four leading zeros, cut at ten characters.
QString numeroNaSerieSql(const QString& recebivel, const QString& venda) {
    const QString numero = QStringLiteral("RTRIM(") + venda + QStringLiteral(".dsLancamento)");
    QStringList serie;
    // Two zeros give {SUBSTR}('00' {CONCAT} RTRIM(VNL.dsLancamento), 1, 10) for the alias VNL. The
    // limits 4 and 10 must stay equal to those passed in recebiveisCartaoDaVenda, or the note
    // query would select by a different series.
    for (int zeros = 0; zeros <= 4; ++zeros)
        serie << QStringLiteral("{SUBSTR}(") +
                     (zeros == 0 ? numero
                                 : QLatin1Char('\'') + QString(zeros, QLatin1Char('0')) +
                                       QStringLiteral("' {CONCAT} ") + numero) +
                     QStringLiteral(", 1, 10)");
    return QStringLiteral("RTRIM(") + recebivel + QStringLiteral(".dsLancamento) in (") +
           serie.join(QStringLiteral(", ")) + QLatin1Char(')');
}
} // namespace

namespace {
// Keeps null distinct from till or shift 0 when rows are compared.
QVariant inteiroOuNulo(const db::Campo& c) { return c.isNull() ? QVariant() : QVariant(c.asInteger()); }
} // namespace

TLinhaCaixaDeVenda linhaCaixaDeVenda(db::Query& q) {
    TLinhaCaixaDeVenda l;
    l.cdPessoa = q.campo(QStringLiteral("cdPessoa")).asInteger();
    l.caixa = inteiroOuNulo(q.campo(QStringLiteral("cd_Caixa")));
    l.turno = inteiroOuNulo(q.campo(QStringLiteral("cdTurno")));
    l.dia = q.campo(QStringLiteral("dtData")).asDate();
    const db::Campo hora = q.campo(QStringLiteral("dtEfetiva"));
    // A null leaves the time invalid, which recebivelCartaoDaVenda turns into the "unknown"
    // distance.
    if (!hora.isNull()) l.hora = hora.asDateTime();
    l.emissao = q.campo(QStringLiteral("dtEmissao")).asDate();
    return l;
}

QList<TLinhaCaixaDeVenda> linhasDasVendasDoNumero(db::Conexao& conexao, const QString& numero) {
    QList<TLinhaCaixaDeVenda> r;
    db::Query q(conexao);
    // Receivables must stay out of this list: a receivable's own row would match itself at
    // distance zero under the card company, and no sale could then be strictly nearer.
    q.setSQL(QStringLiteral("Select C.cdPessoa, C.cd_Caixa, C.cdTurno, C.dtData, C.dtEfetiva, L.dtEmissao "
                            "From Caixa C {NOLOCK} INNER JOIN Lancto L {NOLOCK} ON L.cdPessoa = C.cdPessoa "
                            "AND L.dsLancamento = C.dsLancamento AND L.dsStatus = C.dsStatus "
                            "Where C.dsLancamento = :DSLANCAMENTO and ") +
             lancamento::naoRecebivelDeCartao(QStringLiteral("C")) + QStringLiteral(" and ") +
             caixaDoTipoSql(QStringLiteral("C.dsCaixa"), QStringLiteral(":DA_VENDA")));
    q.param(QStringLiteral("DSLANCAMENTO"), numero);
    q.param(QStringLiteral("DA_VENDA"), caixaVendaDeProdutos());
    q.open();
    for (; !q.eof(); q.next()) r << linhaCaixaDeVenda(q);
    return r;
}

TRecebiveisDaVenda recebiveisCartaoDaVenda(db::Conexao& conexao, const QString& numero, int cliente,
                                           const QDate& emissao) {
    const QDate dia = emissao;
    // The customers of the number's sales.
    QSet<int> clientes;
    {
        // Read from the launches and not from the till rows, so that a sale without till rows
        // still claims the receivables under its customer.
        db::Query q(conexao);
        q.setSQL(QStringLiteral("Select cdPessoa From Lancto {NOLOCK} Where dsLancamento = :N and ") +
                 lancamento::naoRecebivelDeCartao());
        q.param(QStringLiteral("N"), numero);
        q.open();
        for (; !q.eof(); q.next()) clientes.insert(q.campo(0).asInteger());
    }
    const QList<TLinhaCaixaDeVenda> daVendas = linhasDasVendasDoNumero(conexao, numero);
    const QStringList serie = numerosDeRecebivelCartao(numero, 4, 10, true);
    QStringList marcas;
    for (int i = 0; i < serie.size(); ++i) marcas << QStringLiteral(":N%1").arg(i);
    db::Query q(conexao);
    // The left join keeps receivables that have no till row, which comLinha marks with 0. A
    // receivable with several till rows comes back once per row, so the verdicts are gathered by
    // key below.
    q.setSQL(QStringLiteral("Select L.cdPessoa, L.dsLancamento, L.dtEmissao, C.cd_Caixa, C.cdTurno, C.dtData, "
                            "C.dtEfetiva, C.dsCaixa, CASE WHEN C.dsLancamento is null THEN 0 ELSE 1 END as comLinha "
                            "From Lancto L {NOLOCK} LEFT JOIN Caixa C {NOLOCK} ON C.cdPessoa = L.cdPessoa "
                            "AND C.dsLancamento = L.dsLancamento AND C.dsStatus = L.dsStatus "
                            "Where %2 and L.cdConvenio is not null and L.dtEmissao >= :DIA "
                            "and L.dtEmissao < :DIA_SEGUINTE and L.dsLancamento in (%1) "
                            "Order by L.cdPessoa, L.dsLancamento")
                 .arg(marcas.join(QStringLiteral(", ")), lancamento::recebivelDeCartao(QStringLiteral("L"))));
    q.param(QStringLiteral("DIA"), dia);
    // The half-open range takes in every time of the emission day: for the 5th, from the 5th at
    // midnight up to, but not including, the 6th at midnight.
    q.param(QStringLiteral("DIA_SEGUINTE"), dia.addDays(1));
    for (int i = 0; i < serie.size(); ++i) q.param(QStringLiteral("N%1").arg(i), serie.at(i));
    q.open();
    // Per receivable: whether any of its till rows is this sale's, another
    // sale's, or none's.
    struct Veredito {
        // The flags are independent and only ever raised, so rows that disagree leave more than
        // one set.
        bool comLinha = false, desta = false, deOutra = false, deNenhuma = false;
    };
    // Keeps the query's order for the result, since a QHash has no order of its own.
    QList<TChaveRecebivel> ordem;
    QHash<QString, Veredito> vereditos;
    for (; !q.eof(); q.next()) {
        const TChaveRecebivel chave{q.campo(QStringLiteral("cdPessoa")).asInteger(),
                                    q.campo(QStringLiteral("dsLancamento")).asString().trimmed()};
        // The separator keeps person 1 with number "23" apart from person 12 with number "3".
        const QString k = QString::number(chave.cdPessoa) + QLatin1Char('|') + chave.dsLancamento;
        // Must be tested before the operator[] below, which inserts the key.
        if (!vereditos.contains(k)) ordem << chave;
        Veredito& v = vereditos[k];
        if (q.campo(QStringLiteral("comLinha")).asInteger() == 0) continue;
        v.comLinha = true;
        // A settlement's card (an instalment of the number paid by card at
        // the till) is no sale's.
        if (codigoParaComparar(q.campo(QStringLiteral("dsCaixa")).asString()) !=
            codigoParaComparar(caixaVendaDeProdutos())) {
            v.deOutra = true;
            continue;
        }
        const TLinhaCaixaDeVenda linha = linhaCaixaDeVenda(q);
        if (recebivelCartaoDaVenda(linha, cliente, daVendas)) {
            v.desta = true;
            continue;
        }
        bool outra = false;
        // A row that is not this sale's is tried against each other customer of the number; when
        // nobody wins, by a tie or for lack of a match, it counts as nobody's.
        for (const int c : std::as_const(clientes))
            if (c != cliente && recebivelCartaoDaVenda(linha, c, daVendas)) outra = true;
        (outra ? v.deOutra : v.deNenhuma) = true;
    }
    TRecebiveisDaVenda r;
    // For a receivable under a card company, rows that are all this sale's make it the sale's.
    // Rows of this sale mixed with others, or rows that are all nobody's, make it uncertain. A row
    // of another sale with none of this one drops it from both lists.
    for (const TChaveRecebivel& chave : std::as_const(ordem)) {
        const Veredito& v = vereditos[QString::number(chave.cdPessoa) + QLatin1Char('|') + chave.dsLancamento];
        if (chave.cdPessoa == cliente)
            r.daVenda << chave;
        else if (clientes.contains(chave.cdPessoa))
            continue;   // under another sale's customer: that sale's
        else if (!v.comLinha)
            continue;   // no sale's: the store writes each with its till row, a settlement's card has none
        else if (v.desta && !v.deOutra && !v.deNenhuma)
            r.daVenda << chave;
        else if (!v.deOutra || v.desta)
            r.incertos << chave;
    }
    return r;
}

QList<TChaveRecebivel> recebiveisCartaoDeVendasNaNota(db::Conexao& conexao, const QDate& inicio, const QDate& fim) {
    // The sales turned into a note with own till rows of those days that
    // some card receivable ("B" under a card) is numbered in the series of;
    // each one's receivables by the rule above.
    db::Query q(conexao);
    // The distinct is needed because a sale joins once per till row. The exists only spares the
    // lookups below for sales with no receivable in their series; it does not check the day or the
    // owner, which recebiveisCartaoDaVenda decides.
    q.setSQL(QStringLiteral("Select distinct VNL.dsLancamento, VNL.cdPessoa, VNL.dtEmissao From Lancto VNL {NOLOCK} "
                            "inner join Caixa VNC {NOLOCK} on VNC.cdPessoa = VNL.cdPessoa and VNC.dsStatus = "
                            "VNL.dsStatus and VNC.dsLancamento = VNL.dsLancamento Where VNC.dtData between :INICIO "
                            "and :FIM and ") +
             lancamento::naoRecebivelDeCartao(QStringLiteral("VNL")) + QStringLiteral(" and ") +
             lancamento::naNota(QStringLiteral("VNL")) + QStringLiteral(" and ") +
             caixaDoTipoSql(QStringLiteral("VNC.dsCaixa"), QStringLiteral(":DA_VENDA")) +
             QStringLiteral(" and exists (select 1 from Lancto R {NOLOCK} where ") +
             lancamento::recebivelDeCartao(QStringLiteral("R")) +
             QStringLiteral(" and R.cdConvenio is not null and ") +
             numeroNaSerieSql(QStringLiteral("R"), QStringLiteral("VNL")) + QLatin1Char(')'));
    q.param(QStringLiteral("INICIO"), inicio);
    q.param(QStringLiteral("FIM"), fim);
    q.param(QStringLiteral("DA_VENDA"), caixaVendaDeProdutos());
    q.open();
    struct Venda {
        QString numero;
        int cliente;
        QDate emissao;
    };
    QList<Venda> vendas;
    for (; !q.eof(); q.next())
        vendas << Venda{q.campo(0).asString(), q.campo(1).asInteger(), q.campo(2).asDate()};
    // The sales are read to the end and the query closed before the loop below, which runs three
    // further queries per sale on the same connection.
    q.close();
    QList<TChaveRecebivel> r;
    // Series can overlap: "0123" belongs to that of sale "123" and to that of sale "0123", so one
    // receivable may be reached twice and is kept once.
    for (const Venda& v : std::as_const(vendas))
        for (const TChaveRecebivel& chave : recebiveisCartaoDaVenda(conexao, v.numero, v.cliente, v.emissao).daVenda)
            if (!r.contains(chave)) r << chave;
    return r;
}
