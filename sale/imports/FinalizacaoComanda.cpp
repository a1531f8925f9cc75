#include "sale/imports/FinalizacaoComanda.h"
#include "sale/imports/ImportacaoPrevenda.h"

#include "platform/db/Conexao.h"
#include "platform/db/Query.h"

#include <algorithm>

QDateTime momentoDoAndamento(db::Conexao& conexao, const std::function<QDateTime()>& relogioDoComputador) {
    // Read before the server: a test lets another till act at this point.
    const QDateTime doComputador = relogioDoComputador ? relogioDoComputador() : QDateTime::currentDateTime();
    const QDateTime doServidor = db::lerMomentoDoServidor(conexao);
    return doServidor.isValid() ? doServidor : doComputador;
}

bool mesaComComandaAberta(db::Query& qry, int cdMesa) {
    qry.setSQL(QStringLiteral("select C.nrOrcamento from comanda C {NOLOCK} inner join Orcamento O {NOLOCK} "
                              "on C.nrOrcamento = O.nrOrcamento Where O.cdMesa = :cdMesa and C.finalizada = 0"));
    qry.param(QStringLiteral("cdMesa"), cdMesa);
    qry.open();
    const bool aberta = !qry.eof();
    qry.close();
    return aberta;
}

namespace {

// The table's row lock, held to the commit. A look at the table's comandas
// taken after it starts after another till's write of the table has
// committed (an undone merge that opens its comanda again and puts the table
// back in use; a sale or a merge that finished another comanda of it and
// looked too), and sees that comanda as it is now: PostgreSQL re-checks only
// the waited row, not the other tables, in a statement that waited.
void travarMesa(db::Query& qry, int cdMesa) {
    qry.setSQL(QStringLiteral("select cdMesa from mesa {UPDLOCK} where cdMesa = :cdMesa {FOR_UPDATE}"));
    qry.param(QStringLiteral("cdMesa"), cdMesa);
    qry.open();
    qry.close();
}

} // namespace

void travarMesasEmOrdem(db::Query& qry, QList<int> mesas) {
    std::sort(mesas.begin(), mesas.end());
    mesas.erase(std::unique(mesas.begin(), mesas.end()), mesas.end());
    for (int mesa : mesas)
        if (mesa >= 1) travarMesa(qry, mesa);
}

bool liberarMesaSemComandaAberta(db::Query& qry, int cdMesa) {
    travarMesa(qry, cdMesa);
    // A comanda of the table merged into a pre-sale still to be sold keeps
    // the table's bill open: the table stays in use until that pre-sale is
    // sold or the merge undone.
    qry.setSQL(QStringLiteral("update mesa set emuso = 0 where cdMesa = :cdMesa and not exists (select 1 from "
                              "comanda C inner join Orcamento O on C.nrOrcamento = O.nrOrcamento where "
                              "O.cdMesa = :cdMesa and C.finalizada = 0) and not exists (select 1 from comanda C "
                              "inner join Orcamento O on C.nrOrcamento = O.nrOrcamento inner join Orcamento P on "
                              "P.nrOrcamento = C.OrcamentoPrincipal where O.cdMesa = :cdMesa and ") +
               condicaoPrevendaNaoImpressa(QStringLiteral("P")) + QLatin1Char(')'));
    qry.param(QStringLiteral("cdMesa"), cdMesa);
    return qry.execSQL() > 0;
}

QList<int> comandasDaPrevenda(db::Query& qry, int nrOrcamento) {
    qry.setSQL(QStringLiteral("Select nrcomanda From comanda Where nrOrcamento = :nrOrcamento or "
                              "OrcamentoPrincipal = :OrcamentoPrincipal order by nrcomanda"));
    qry.param(QStringLiteral("nrOrcamento"), nrOrcamento);
    qry.param(QStringLiteral("OrcamentoPrincipal"), nrOrcamento);
    qry.open();
    QList<int> comandas;
    for (; !qry.eof(); qry.next()) comandas << qry.campo(0).asInteger();
    qry.close();
    return comandas;
}

TFinalizacaoComandaBanco::TFinalizacaoComandaBanco(const QList<int>* listaDeMesas, QList<int>* comandasParaLiberar,
                                                   std::function<QDateTime()> agora)
    : listaDeMesas_(listaDeMesas), comandasParaLiberar_(comandasParaLiberar), agora_(std::move(agora)) {}

void TFinalizacaoComandaBanco::finalizaComanda_e_AbreMesa(int nrOrcamento, db::Query& qry, bool abrirMesa) {
    // The comandas to release at the turnstile: its own and those merged
    // into it. A failed read never stops the finish (the release must not
    // stop a sale); it runs under a savepoint so that the transaction stays
    // usable on PostgreSQL.
    if (comandasParaLiberar_) {
        QList<int> comandas;
        try {
            qry.conexao().sobSavepoint([&] { comandas = comandasDaPrevenda(qry, nrOrcamento); });
        } catch (const std::exception&) {
            qry.close();
            comandas.clear();
        }
        for (int comanda : comandas)
            if (!comandasParaLiberar_->contains(comanda)) *comandasParaLiberar_ << comanda;
    }

    qry.setSQL(QStringLiteral("Update comanda set finalizada = 1 where nrOrcamento = :nrOrcamento"));
    qry.param(QStringLiteral("nrOrcamento"), nrOrcamento);
    qry.execSQL();

    qry.setSQL(
        QStringLiteral("Select cdMesa, entregaFutura from Orcamento {NOLOCK} where nrOrcamento = :nrOrcamento"));
    qry.param(QStringLiteral("nrOrcamento"), nrOrcamento);
    qry.open();
    const bool entregaFutura = !qry.eof() && qry.campo(QStringLiteral("entregaFutura")).asBoolean();
    qry.close();

    if (!listaDeMesas_) return;
    for (int mesa : *listaDeMesas_) {
        if (mesa < 1) {
            // Counter or delivery: the order progress closes now, or stays
            // open ("A") for a future delivery.
            qry.setSQL(QStringLiteral("Update andamentoPedido set dsStatus = :status, dtFinalizacao = :dtFinalizacao, "
                                      "hrChegada = :hrChegada Where nrOrcamento = :nrOrcamento"));
            if (entregaFutura) {
                qry.param(QStringLiteral("status"), QStringLiteral("A"));
                qry.paramNulo(QStringLiteral("dtFinalizacao"));
                qry.paramNulo(QStringLiteral("hrChegada"));
            } else {
                const QDateTime agora = momentoDoAndamento(qry.conexao(), agora_);
                qry.param(QStringLiteral("status"), QStringLiteral("F"));
                qry.param(QStringLiteral("dtFinalizacao"), agora);
                qry.param(QStringLiteral("hrChegada"), agora.toString(QStringLiteral("HH:mm:ss")));
            }
            qry.param(QStringLiteral("nrOrcamento"), nrOrcamento);
            qry.execSQL();
            continue;
        }
        // Whether this was the table's last open comanda, looked at under the
        // table's lock: two tills finishing the table's last two comandas at
        // once (a sale and a merge) must not each see the other's still open
        // and leave both orders unfinished.
        travarMesa(qry, mesa);
        if (mesaComComandaAberta(qry, mesa)) continue;   // the table stays in use
        const QDateTime agora = momentoDoAndamento(qry.conexao(), agora_);
        qry.setSQL(QStringLiteral("update andamentoPedido set dtFinalizacao = :data where nrOrcamento = :nrOrcamento"));
        qry.param(QStringLiteral("data"), agora);
        qry.param(QStringLiteral("nrOrcamento"), nrOrcamento);
        qry.execSQL();
        if (abrirMesa) liberarMesaSemComandaAberta(qry, mesa);
    }
}
