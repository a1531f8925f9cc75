#include "sale/store/ComandaJuncao.h"
#include "core/ComparacaoCodigos.h"

#include "core/EscritaEmDuvida.h"
#include "customers/Destinatario.h"
#include "platform/Excecao.h"
#include "platform/db/OperacaoUnica.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/money/Currency.h"
#include "sale/imports/FinalizacaoComanda.h"
#include "sale/imports/ImportacaoPrevenda.h"
#include "sale/store/MarcasPrevenda.h"
#include "sale/store/RotinasVenda.h"

#include <QVariant>

#include <algorithm>
#include <optional>
#include <vector>

TJuncaoComandas::TJuncaoComandas(db::Conexao& conexao, bool verificarEmUso, std::function<QDateTime()> agora,
                                 TDonoDaMarca dono)
    : conexao_(conexao), verificarEmUso_(verificarEmUso), agora_(std::move(agora)), dono_(std::move(dono)) {}

int TJuncaoComandas::buscarOrcamentoComanda(db::Conexao& conexao, int mesa, const QString& comanda) {
    if (comanda.isEmpty()) return 0;
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select O.nrOrcamento, O.cdMesa From comanda C inner join Orcamento O "
                            "ON C.nrOrcamento = O.nrOrcamento Where C.nrComanda = :nrComanda and O.cdMesa = :cdMesa "
                            "and C.finalizada = 0 and ") +
             condicaoPrevendaNaoImpressa(QStringLiteral("O")));
    // The comanda column is a number: a text that is none matches nothing.
    bool ok = false;
    const qint64 numero = comanda.trimmed().toLongLong(&ok);
    if (!ok) return 0;
    q.param(QStringLiteral("nrComanda"), numero);
    q.param(QStringLiteral("cdMesa"), mesa);
    q.open();
    return q.eof() ? 0 : q.campo(QStringLiteral("nrOrcamento")).asInteger();
}

int TJuncaoComandas::getCodigoConsumidor(db::Conexao& conexao) {
    // The sale's own default consumer, its marks read as another program
    // may write them.
    const ConsumidorPadrao c = buscarConsumidorPadrao(conexao);
    return c.codigo < 0 ? 1 : c.codigo;
}

namespace {

// The table's mark is recorded with its owner: the database keeps owners and
// the till has an id.
bool mesaComDono(const db::Conexao& conexao, const TDonoDaMarca& dono) {
    return marcasComDonoNoBanco(conexao) && !dono.id.isEmpty();
}

// Runs a statement that must touch exactly one row; otherwise throws `motivo`.
void exigirUmaLinha(db::Query& q, const QString& motivo) {
    const int linhas = q.execSQL();
    if (linhas != 1) throw Excecao(motivo);
}

// Another merge still open (its pre-sale unprinted) with a comanda of the
// table: the table is in use because of it.
struct JuncaoNaMesa {
    QVariant mesaAntes;   // the table's state as that merge found it (its first comanda's)
    // The till whose merge set the table's mark (the first such merge that
    // recorded one); none for merges of an older version or without owners.
    std::optional<TDonoDaMarca> dono;
};

// The open merges of the table other than `principal`, or nothing when none
// holds it.
std::optional<JuncaoNaMesa> juncaoAbertaNaMesa(db::Query& q, const db::Conexao& conexao, int mesa, int principal) {
    const bool comDono = marcasComDonoNoBanco(conexao);
    q.setSQL(QStringLiteral("select C.mesaEmUsoAntesJuncao%1 from comanda C inner join Orcamento O on O.nrOrcamento = "
                            "C.nrOrcamento inner join Orcamento P on P.nrOrcamento = C.OrcamentoPrincipal where "
                            "O.cdMesa = :cdMesa and C.OrcamentoPrincipal <> :principal and %2 "
                            "order by C.OrcamentoPrincipal, C.nrComanda")
                 .arg(comDono ? QStringLiteral(", C.cdCaixaJuncao, C.idJuncao") : QString(),
                      condicaoPrevendaNaoImpressa(QStringLiteral("P"))));
    q.param(QStringLiteral("cdMesa"), mesa);
    q.param(QStringLiteral("principal"), principal);
    q.open();
    std::optional<JuncaoNaMesa> r;
    for (; !q.eof(); q.next()) {
        if (!r) {
            r = JuncaoNaMesa{};
            r->mesaAntes =
                q.campo(0).isNull() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(q.campo(0).asInteger());
        }
        if (comDono && !r->dono && !q.campo(1).isNull() && !q.campo(2).isNull() &&
            !q.campo(2).asString().isEmpty())
            r->dono = TDonoDaMarca{q.campo(1).asInteger(), q.campo(2).asString()};
    }
    q.close();
    return r;
}

} // namespace

TResultadoJuncao TJuncaoComandas::juntar(const QList<TComandaListada>& comandas, const QDate& dataEmissao) {
    if (comandas.size() < 2) throw Excecao(QStringLiteral("Informe ao menos duas comandas para juntar."));
    const int consumidor = getCodigoConsumidor(conexao_);

    TResultadoJuncao resultado;
    // The merge is a write of its own key: a COMMIT whose answer is lost is
    // settled by the key, never told as a failure when it took.
    const QDeadlineTimer prazo = db::prazoDaConsulta(conexao_);
    db::Operacao op = db::novaOperacao(QStringLiteral("JUNCAO"), dono_.caixa);
    db::prepararOperacao(conexao_);
    db::Transacao transacao(conexao_);
    db::Query q(conexao_);

    // The comandas' pre-sales are taken first, in their numbers' order (two
    // merges of the same comandas wait for each other at the first):
    // unprinted and, where loaded pre-sales are marked, held by no till. Then
    // the listed tables, held at once in the tables' order, before the finish
    // of each comanda looks at them one by one in the list's order: pre-sales
    // before tables, as the store of a comanda's sale and the merge's undo
    // take them (a sale holding its pre-sale waits for no table this merge
    // holds meanwhile).
    QList<TComandaListada> emOrdem = comandas;
    std::stable_sort(emOrdem.begin(), emOrdem.end(),
                     [](const TComandaListada& a, const TComandaListada& b) { return a.nrOrcamento < b.nrOrcamento; });
    for (const TComandaListada& c : emOrdem) {
        q.setSQL(QStringLiteral("update orcamento set dsImpresso = 'S' where nrOrcamento = :nrOrcamento and ") +
                 condicaoPrevendaNaoImpressa() +
                 (verificarEmUso_ ? QStringLiteral(" and UPPER(RTRIM(COALESCE(dsEmUso, 'N'))) <> 'S'") : QString()));
        q.param(QStringLiteral("nrOrcamento"), c.nrOrcamento);
        exigirUmaLinha(q, QStringLiteral("A comanda %1 da mesa %2").arg(c.comanda).arg(c.mesa) +
                              QStringLiteral(" já foi faturada, juntada a outra ou está em uso em outro caixa."));
    }
    {
        QList<int> mesas;
        for (const TComandaListada& c : comandas) mesas << c.mesa;
        travarMesasEmOrdem(q, mesas);
    }
    // Then the number, under the counter's write lock held to the commit
    // (last, as the store of a comanda's sale counts its note on the panel
    // after its pre-sales and tables); the key's row names it, so that a
    // stop before the till records the number is settled by the key. A
    // number a pre-sale or a launch holds already (pre-sales made elsewhere
    // are numbered apart from the counter) is passed over: the counter moves
    // on under the same lock.
    int n = 0;
    {
        bool ok = false;
        n = reservarNumeroNotaFiscal(conexao_, nullptr, false).numero.trimmed().toInt(&ok);
        if (!ok || n <= 0) throw Excecao(QStringLiteral("Não foi possível obter o número da pré-venda."));
    }
    // A launch's number too (of anyone: the buyer is known only at the
    // sale, which keeps this number): a launch outlives its pre-sale when the
    // pre-sale is deleted with the sale's cancellation. However far the held
    // numbers go (a history brought from another program): the rows are
    // finite, and the counter stands past them afterwards.
    const int tomado = n;
    q.setSQL(QStringLiteral("Select (Select count(*) From Orcamento Where nrOrcamento = :N) + (Select count(*) "
                            "From Lancto Where dsLancamento in (:NUMERO, :DIGITADO))"));
    for (;; ++n) {
        q.param(QStringLiteral("N"), n);
        q.param(QStringLiteral("NUMERO"), QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')));
        q.param(QStringLiteral("DIGITADO"), QString::number(n));
        q.open();
        const bool livre = q.campo(0).asInteger() == 0;
        q.close();
        if (livre) break;
    }
    if (n != tomado) {
        q.setSQL(QStringLiteral("Update Sequencial Set nrPedidos = :N Where cdCodigo = 1"));
        q.param(QStringLiteral("N"), n);
        q.execSQL();
    }
    op.referencia = QString::number(n);
    db::registrarOperacao(conexao_, op);

    Currency valor, desconto, servico;
    int vendedor = 0;
    int mesaPrincipal = 0;
    int item = 1;
    QList<int> mesasAteAqui;   // what the finish of each comanda looks at
    TFinalizacaoComandaBanco finalizacao(&mesasAteAqui, nullptr, agora_);

    for (qsizetype linha = 0; linha < comandas.size(); ++linha) {
        const TComandaListada& c = comandas[linha];
        const int m = c.nrOrcamento;
        const QString qual = QStringLiteral("A comanda %1 da mesa %2").arg(c.comanda).arg(c.mesa);

        // The comanda itself: still open and not merged yet.
        q.setSQL(QStringLiteral("update comanda set OrcamentoPrincipal = :OrcamentoPrincipal where nrComanda = "
                                ":nrComanda and nrOrcamento = :nrOrcamento and finalizada = 0 and "
                                "OrcamentoPrincipal is null"));
        q.param(QStringLiteral("OrcamentoPrincipal"), n);
        q.param(QStringLiteral("nrComanda"), c.comanda.trimmed().toLongLong());
        q.param(QStringLiteral("nrOrcamento"), m);
        exigirUmaLinha(q, qual + QStringLiteral(" já foi fechada ou juntada a outra."));

        // Its values, read under the row's lock taken above.
        q.setSQL(QStringLiteral("Select vlValor, nrDesconto, vlServico, cdPessoa, cdMesa from orcamento "
                                "where nrOrcamento = :nrOrcamento"));
        q.param(QStringLiteral("nrOrcamento"), m);
        q.open();
        if (q.eof()) throw Excecao(qual + QStringLiteral(" não tem pré-venda."));
        valor += q.campo(QStringLiteral("vlValor")).asCurrency();
        desconto += q.campo(QStringLiteral("nrDesconto")).asCurrency();
        servico += q.campo(QStringLiteral("vlServico")).asCurrency();
        const int vendedorDaComanda = q.campo(QStringLiteral("cdPessoa")).asInteger();
        const int mesa = q.campo(QStringLiteral("cdMesa")).asInteger();
        q.close();
        if (linha == 0) {
            vendedor = vendedorDaComanda;
            mesaPrincipal = mesa;
        }
        mesasAteAqui << mesa;
        resultado.mesas << mesa;

        // What the finish changes, kept on the comanda's row for an undo.
        // A table another open merge holds is kept as that merge found it:
        // undone in any order, the last undo puts back the table as it was
        // before either.
        QVariant mesaAntes;
        if (const std::optional<JuncaoNaMesa> outra = juncaoAbertaNaMesa(q, conexao_, mesa, n)) {
            mesaAntes = outra->mesaAntes;
        } else {
            q.setSQL(QStringLiteral("select emUso from Mesa where cdMesa = :cdMesa"));
            q.param(QStringLiteral("cdMesa"), mesa);
            q.open();
            mesaAntes = q.eof() || q.campo(0).isNull() ? QVariant(QMetaType(QMetaType::Int))
                                                       : QVariant(q.campo(0).asInteger());
            q.close();
        }
        q.setSQL(QStringLiteral(
            "update comanda set juncaoGuardada = 1, dsStatusAntesJuncao = (select A.dsStatus from AndamentoPedido A "
            "where A.nrOrcamento = comanda.nrOrcamento), dtFinalizacaoAntesJuncao = (select A.dtFinalizacao from "
            "AndamentoPedido A where A.nrOrcamento = comanda.nrOrcamento), hrChegadaAntesJuncao = (select "
            "A.hrChegada from AndamentoPedido A where A.nrOrcamento = comanda.nrOrcamento), mesaEmUsoAntesJuncao = "
            ":mesaAntes%1 where nrComanda = :nrComanda and nrOrcamento = :nrOrcamento")
                     .arg(mesaComDono(conexao_, dono_) ? QStringLiteral(", cdCaixaJuncao = :CAIXA, idJuncao = :ID")
                                                       : QString()));
        q.param(QStringLiteral("mesaAntes"), mesaAntes);
        if (mesaComDono(conexao_, dono_)) {
            // The owner of the mark this merge sets on its tables below.
            q.param(QStringLiteral("CAIXA"), dono_.caixa);
            q.param(QStringLiteral("ID"), dono_.id);
        }
        q.param(QStringLiteral("nrComanda"), c.comanda.trimmed().toLongLong());
        q.param(QStringLiteral("nrOrcamento"), m);
        q.execSQL();

        // Finished, the order progress closed where no open comanda is left;
        // the tables stay in use.
        finalizacao.finalizaComanda_e_AbreMesa(m, q, false);

        // Its items, in their order, numbered on across the comandas; an item
        // cancelled on the comanda (dsSituacao 'C', which the loading of a
        // pre-sale leaves out) is not sold with the merge.
        struct Item {
            int produto = 0;
            double quantidade = 0;
            Currency preco, desconto;
            QVariant embalagem;
        };
        std::vector<Item> itens;
        q.setSQL(QStringLiteral("select cdProduto, nrQtd, vlPreco, vlDesconto, cdTipoEmbalagem from iteOrcamento "
                                "where nrOrcamento = :nrOrcamento and ") +
                 itemDaPrevendaNaoCancelado() + QStringLiteral(" order by cdIteLcto"));
        q.param(QStringLiteral("nrOrcamento"), m);
        q.open();
        for (; !q.eof(); q.next()) {
            const db::Campo embalagem = q.campo(4);
            itens.push_back({q.campo(0).asInteger(), q.campo(1).asFloat(), q.campo(2).asCurrency(),
                             q.campo(3).asCurrency(), embalagem.isNull() ? QVariant() : QVariant(embalagem.asInteger())});
        }
        q.close();
        for (const Item& i : itens) {
            q.setSQL(QStringLiteral("Insert Into IteOrcamento (cdIteLcto, nrOrcamento, cdProduto, nrQtd, vlPreco, "
                                    "dsSituacao, vlDesconto, dsServico, dsMetragem, dsCFOP, cdTipoEmbalagem) Values "
                                    "(:CDITELCTO, :NRORCAMENTO, :CDPRODUTO, :NRQTD, :VLPRECO, :DSSITUACAO, "
                                    ":vlDesconto, null, null, null, :cdTipoEmbalagem)"));
            q.param(QStringLiteral("CDITELCTO"), item++);
            q.param(QStringLiteral("NRORCAMENTO"), n);
            q.param(QStringLiteral("CDPRODUTO"), i.produto);
            q.param(QStringLiteral("NRQTD"), i.quantidade);
            q.param(QStringLiteral("VLPRECO"), i.preco);
            q.param(QStringLiteral("DSSITUACAO"), QStringLiteral(""));   // empty, not NULL
            q.param(QStringLiteral("vlDesconto"), i.desconto);
            if (i.embalagem.isNull())
                q.paramNulo(QStringLiteral("cdTipoEmbalagem"));
            else
                q.param(QStringLiteral("cdTipoEmbalagem"), i.embalagem.toInt());
            q.execSQL();
        }
    }

    q.setSQL(QStringLiteral("Insert Into Orcamento (nrOrcamento, cdPessoa, dsFlag, dtEmissao, nrDesconto, dsImpresso, "
                            "cdCliente, vlvalor, dsFormatacao, vlTaxaEntrega, cdMesa, vlServico) Values (:nrOrcamento, "
                            ":cdPessoa, 'C', :DATA, :nrDesconto, 'N', :cdCliente, :vlvalor, :pag, :vlTaxaEntrega, "
                            ":cdMesa, :vlServico)"));
    q.param(QStringLiteral("nrOrcamento"), n);
    q.param(QStringLiteral("cdPessoa"), vendedor);
    q.param(QStringLiteral("DATA"), dataEmissao);
    q.param(QStringLiteral("nrDesconto"), desconto);
    q.param(QStringLiteral("cdCliente"), consumidor);
    q.param(QStringLiteral("vlvalor"), valor);
    q.param(QStringLiteral("pag"), QStringLiteral("0"));
    q.param(QStringLiteral("vlTaxaEntrega"), Currency());
    q.param(QStringLiteral("cdMesa"), mesaPrincipal);
    q.param(QStringLiteral("vlServico"), servico);
    q.execSQL();

    q.setSQL(QStringLiteral("Insert Into memoOrcamento (nrOrcamento, dsMemo) Values (:nrOrcamento, :dsMemo)"));
    q.param(QStringLiteral("nrOrcamento"), n);
    q.param(QStringLiteral("dsMemo"), QStringLiteral(""));
    q.execSQL();

    q.setSQL(QStringLiteral("select nrOrcamento from andamentoPedido where nrOrcamento = :nrOrcamento"));
    q.param(QStringLiteral("nrOrcamento"), n);
    q.open();
    const bool temAndamento = !q.eof();
    q.close();
    // The server's moment, as the comandas' own rows and the other tills'.
    const QDateTime agora = momentoDoAndamento(conexao_, agora_);
    if (temAndamento) {
        q.setSQL(QStringLiteral("Update AndamentoPedido set dtUltimaAlteracao = :dtultimaAlteracao where "
                                "nrOrcamento = :nrOrcamento"));
        q.param(QStringLiteral("dtultimaAlteracao"), agora);
        q.param(QStringLiteral("nrOrcamento"), n);
    } else {
        q.setSQL(QStringLiteral("Insert Into AndamentoPedido (nrOrcamento, dsStatus, dtDataPedido, "
                                "dsEntregaResidencia, dtUltimaAlteracao) Values (:nrOrcamento, :dsStatus, "
                                ":dtDataPedido, :dsEntregaResidencia, :dtUltimaAlteracao)"));
        q.param(QStringLiteral("nrOrcamento"), n);
        q.param(QStringLiteral("dsStatus"), QStringLiteral("E"));
        q.param(QStringLiteral("dtDataPedido"), agora);
        q.param(QStringLiteral("dsEntregaResidencia"), QStringLiteral("N"));
        q.param(QStringLiteral("dtUltimaAlteracao"), agora);
    }
    q.execSQL();

    // Every merged table is in use (a counter comanda has none).
    QList<int> marcadas;
    for (int mesa : resultado.mesas) {
        if (mesa < 1 || marcadas.contains(mesa)) continue;
        marcadas << mesa;
        if (mesaComDono(conexao_, dono_)) {
            q.setSQL(QStringLiteral("update mesa set emUso = 1, cdCaixaEmUso = :CAIXA, idEmUso = :ID where "
                                    "cdMesa = :cdMesa"));
            q.param(QStringLiteral("CAIXA"), dono_.caixa);
            q.param(QStringLiteral("ID"), dono_.id);
        } else {
            q.setSQL(QStringLiteral("update mesa set emUso = 1 where cdMesa = :cdMesa"));
        }
        q.param(QStringLiteral("cdMesa"), mesa);
        q.execSQL();
    }

    // The till records the key before the COMMIT (a failure here rolls back).
    if (antesDoCommit) antesDoCommit(op);
    try {
        transacao.confirmar();
    } catch (const db::ErroConexaoPerdida& e) {
        QStringList numeros;
        for (const TComandaListada& c : comandas) numeros << c.comanda.trimmed();
        const QString oQue = QStringLiteral("a junção das comandas %1 (pré-venda %2)")
                                 .arg(numeros.join(QStringLiteral(", ")))
                                 .arg(n);
        switch (consultarEscrita(conexao_, op, prazo)) {
        case db::SituacaoOperacao::Gravada: break;
        case db::SituacaoOperacao::NaoGravada:
            throw Excecao(mensagemEscritaNaoGravada(oQue, QStringLiteral("foi gravada"),
                                                    QStringLiteral("Confirme as comandas de novo."), MomentoDaEscrita::CommitSemResposta));
        case db::SituacaoOperacao::EmDuvida:
            throw ErroJuncaoEmDuvida(
                mensagemEscritaEmDuvida(oQue, QStringLiteral("foi gravada"))
                + QStringLiteral(" Se as comandas não aparecerem mais na seleção, carregue a pré-venda %1.").arg(n));
        }
    }
    resultado.nrOrcamento = n;
    return resultado;
}

void assentarJuncoesEmCurso(db::Conexao& conexao, const QString& caminho) {
    for (const QString& texto : lerJuncoesEmCurso(caminho)) {
        db::Operacao op = db::Operacao::lida(texto);
        if (op.vazia()) {
            retirarJuncaoEmCurso(caminho, texto);
            continue;
        }
        switch (consultarEscrita(conexao, op, db::prazoDaConsulta(conexao))) {
        case db::SituacaoOperacao::Gravada: {
            db::Query q(conexao);
            q.setSQL(QStringLiteral("select dsReferencia from OperacaoCaixa where cdOperacao = :CHAVE"));
            q.param(QStringLiteral("CHAVE"), op.chave);
            q.open();
            const int n = q.eof() ? 0 : q.campo(0).asString().trimmed().toInt();
            q.close();
            if (n > 0) acrescentarJuncaoPrevenda(caminho, n);
            retirarJuncaoEmCurso(caminho, texto);
            break;
        }
        case db::SituacaoOperacao::NaoGravada: retirarJuncaoEmCurso(caminho, texto); break;
        case db::SituacaoOperacao::EmDuvida: break;   // kept for the next login
        }
    }
}

void devolverAndamentosDaJuncao(db::Query& q, int principal) {
    struct Andamento {
        int nrOrcamento = 0;
        bool guardado = false;
        QVariant status, finalizacao, chegada;
    };
    QList<Andamento> andamentos;
    q.setSQL(QStringLiteral("select nrOrcamento, juncaoGuardada, dsStatusAntesJuncao, dtFinalizacaoAntesJuncao, "
                            "hrChegadaAntesJuncao from comanda where OrcamentoPrincipal = :principal "
                            "order by nrComanda"));
    q.param(QStringLiteral("principal"), principal);
    q.open();
    for (; !q.eof(); q.next()) {
        Andamento a;
        a.nrOrcamento = q.campo(0).asInteger();
        a.guardado = !q.campo(1).isNull() && q.campo(1).asInteger() == 1;
        a.status = q.campo(2).isNull() ? QVariant(QMetaType(QMetaType::QString)) : q.campo(2).valor();
        a.finalizacao = q.campo(3).isNull() ? QVariant(QMetaType(QMetaType::QDateTime))
                                            : QVariant(q.campo(3).asDateTime());
        a.chegada = q.campo(4).isNull() ? QVariant(QMetaType(QMetaType::QString)) : q.campo(4).valor();
        andamentos << a;
    }
    q.close();
    for (const Andamento& a : andamentos) {
        if (a.guardado) {
            // The progress exactly as the merge found it.
            q.setSQL(QStringLiteral("update andamentoPedido set dsStatus = :status, dtFinalizacao = :finalizacao, "
                                    "hrChegada = :chegada where nrOrcamento = :nrOrcamento"));
            q.param(QStringLiteral("status"), a.status);
            q.param(QStringLiteral("finalizacao"), a.finalizacao);
            q.param(QStringLiteral("chegada"), a.chegada);
        } else {
            // A merge of an older version: the finish closed its progress (a
            // table's comanda keeps its status).
            q.setSQL(QStringLiteral("update andamentoPedido set dsStatus = case when ") + statusSql(QStringLiteral("dsStatus"), {"F"}) + QStringLiteral(" then 'E' else "
                                    "dsStatus end, dtFinalizacao = null, hrChegada = null where nrOrcamento = "
                                    ":nrOrcamento"));
        }
        q.param(QStringLiteral("nrOrcamento"), a.nrOrcamento);
        q.execSQL();
    }
}

void soltarComandasDaJuncao(db::Conexao& conexao, db::Query& q, int principal) {
    q.setSQL(QStringLiteral("update comanda set finalizada = 0, OrcamentoPrincipal = null, juncaoGuardada = null, "
                            "dsStatusAntesJuncao = null, dtFinalizacaoAntesJuncao = null, hrChegadaAntesJuncao = null, "
                            "mesaEmUsoAntesJuncao = null%1 where OrcamentoPrincipal = :principal")
                 .arg(marcasComDonoNoBanco(conexao) ? QStringLiteral(", cdCaixaJuncao = null, idJuncao = null")
                                                    : QString()));
    q.param(QStringLiteral("principal"), principal);
    q.execSQL();
}

SituacaoJuncao situacaoDaJuncao(db::Conexao& conexao, int nrOrcamento) {
    const std::optional<TSituacaoPrevenda> s = lerSituacaoPrevenda(conexao, nrOrcamento);
    if (!s || s->impresso) return SituacaoJuncao::Vendida;
    db::Query q(conexao);
    q.setSQL(QStringLiteral("select count(*) as n from comanda where OrcamentoPrincipal = :n"));
    q.param(QStringLiteral("n"), nrOrcamento);
    q.open();
    if (q.campo(QStringLiteral("n")).asInteger() == 0) return SituacaoJuncao::Vendida;   // no merge left
    return s->emUso ? SituacaoJuncao::EmUso : SituacaoJuncao::Aberta;
}

QList<int> TJuncaoComandas::desfazer(db::Conexao& conexao, int nrOrcamento, const TDonoDaMarca& dono) {
    // The undo is a write of its own key, like the merge: a COMMIT whose
    // answer is lost is settled by the key, never told as a failure when it
    // took.
    const QDeadlineTimer prazo = db::prazoDaConsulta(conexao);
    db::Operacao op = db::novaOperacao(QStringLiteral("DESFAZ_JUNCAO"), dono.caixa, QString::number(nrOrcamento));
    db::prepararOperacao(conexao);
    db::Transacao transacao(conexao);
    db::registrarOperacao(conexao, op);
    db::Query q(conexao);
    q.setSQL(QStringLiteral("select C.nrComanda, C.nrOrcamento, C.juncaoGuardada, C.mesaEmUsoAntesJuncao, O.cdMesa "
                            "from comanda C left join Orcamento O on O.nrOrcamento = C.nrOrcamento "
                            "where C.OrcamentoPrincipal = :principal order by C.nrComanda"));
    q.param(QStringLiteral("principal"), nrOrcamento);
    q.open();
    // The state each comanda's table had before the merge (its progress goes
    // back through devolverAndamentosDaJuncao).
    struct Antes {
        bool guardado = false;
        QVariant mesaEmUso;
        int mesa = 0;
    };
    QList<int> comandas, orcamentos;
    QList<Antes> antes;
    for (; !q.eof(); q.next()) {
        comandas << q.campo(0).asInteger();
        orcamentos << q.campo(1).asInteger();
        Antes a;
        a.guardado = !q.campo(2).isNull() && q.campo(2).asInteger() == 1;
        a.mesaEmUso = q.campo(3).isNull() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(q.campo(3).asInteger());
        a.mesa = q.campo(4).isNull() ? 0 : q.campo(4).asInteger();
        antes << a;
    }
    q.close();
    if (comandas.isEmpty()) return comandas;

    // The merged pre-sale first: only while nobody printed or holds it.
    q.setSQL(QStringLiteral("delete from Orcamento where nrOrcamento = :nrOrcamento and ") +
             condicaoPrevendaNaoImpressa() + QStringLiteral(" and UPPER(RTRIM(COALESCE(dsEmUso, 'N'))) <> 'S'"));
    q.param(QStringLiteral("nrOrcamento"), nrOrcamento);
    if (q.execSQL() != 1) {
        // Looked at again as it stands now: another till's undo that held the
        // row (read above while it was still open) took it, and the merge is
        // gone — nobody sold or holds it.
        q.setSQL(QStringLiteral("select (select count(*) from Orcamento where nrOrcamento = :N1) + (select count(*) "
                                "from comanda where OrcamentoPrincipal = :N2)"));
        q.param(QStringLiteral("N1"), nrOrcamento);
        q.param(QStringLiteral("N2"), nrOrcamento);
        q.open();
        const bool desfeita = q.campo(0).asInteger() == 0;
        q.close();
        if (desfeita) {
            QStringList numeros;
            for (int c : comandas) numeros << QString::number(c);
            throw ErroJuncaoJaDesfeita(QStringLiteral("A junção das comandas %1 (pré-venda %2) já foi desfeita em "
                                                      "outro caixa.")
                                           .arg(numeros.join(QStringLiteral(", ")))
                                           .arg(nrOrcamento));
        }
        throw Excecao(QStringLiteral("A pré-venda %1 das comandas juntadas já foi faturada ou está em uso.")
                          .arg(nrOrcamento));
    }
    for (const char* tabela : {"IteOrcamento", "memoOrcamento", "AndamentoPedido"}) {
        q.setSQL(QStringLiteral("delete from %1 where nrOrcamento = :nrOrcamento").arg(QLatin1String(tabela)));
        q.param(QStringLiteral("nrOrcamento"), nrOrcamento);
        q.execSQL();
    }

    devolverAndamentosDaJuncao(q, nrOrcamento);
    soltarComandasDaJuncao(conexao, q, nrOrcamento);
    // The comandas' pre-sales first (in their numbers' order), then their
    // tables held at once in the tables' order, before each is put back: as
    // a merge and the store of a comanda's sale take them, so that neither
    // holds a table this undo waits for while waiting for one it holds.
    {
        QList<int> emOrdem = orcamentos;
        std::sort(emOrdem.begin(), emOrdem.end());
        for (const int m : emOrdem) {
            q.setSQL(QStringLiteral("update orcamento set dsImpresso = 'N' where nrOrcamento = :nrOrcamento"));
            q.param(QStringLiteral("nrOrcamento"), m);
            q.execSQL();
        }
        QList<int> mesas;
        for (const Antes& a : antes)
            if (a.guardado) mesas << a.mesa;
        travarMesasEmOrdem(q, mesas);
    }
    for (qsizetype k = 0; k < orcamentos.size(); ++k) {
        const Antes& a = antes[k];
        if (a.guardado) {
            // The table exactly as the merge found it (the progress went back
            // above).
            const std::optional<JuncaoNaMesa> outra =
                a.mesa > 0 ? juncaoAbertaNaMesa(q, conexao, a.mesa, nrOrcamento) : std::nullopt;
            if (outra) {
                // A table another open merge still holds stays in use (that
                // merge kept what the table was before both). Its mark, when
                // this till's, goes to that merge's till: the last undo, of
                // whichever till, then finds its own mark and puts the table
                // back.
                if (mesaComDono(conexao, dono) && outra->dono) {
                    q.setSQL(QStringLiteral("update mesa set cdCaixaEmUso = :OUTRO_CAIXA, idEmUso = :OUTRO_ID where "
                                            "cdMesa = :cdMesa and emUso = 1 and cdCaixaEmUso = :CAIXA and "
                                            "idEmUso = :ID"));
                    q.param(QStringLiteral("OUTRO_CAIXA"), outra->dono->caixa);
                    q.param(QStringLiteral("OUTRO_ID"), outra->dono->id);
                    q.param(QStringLiteral("cdMesa"), a.mesa);
                    q.param(QStringLiteral("CAIXA"), dono.caixa);
                    q.param(QStringLiteral("ID"), dono.id);
                    q.execSQL();
                }
                continue;
            }
            if (a.mesa > 0 && !a.mesaEmUso.isNull()) {
                if (mesaComDono(conexao, dono)) {
                    // Only the mark this till's merge set: a table freed
                    // elsewhere or taken by another till since stays.
                    q.setSQL(QStringLiteral("update mesa set emUso = :emUso, cdCaixaEmUso = null, idEmUso = null "
                                            "where cdMesa = :cdMesa and cdCaixaEmUso = :CAIXA and idEmUso = :ID"));
                    q.param(QStringLiteral("CAIXA"), dono.caixa);
                    q.param(QStringLiteral("ID"), dono.id);
                } else {
                    q.setSQL(QStringLiteral("update mesa set emUso = :emUso where cdMesa = :cdMesa"));
                }
                q.param(QStringLiteral("emUso"), a.mesaEmUso);
                q.param(QStringLiteral("cdMesa"), a.mesa);
                q.execSQL();
            }
            continue;
        }
    }
    try {
        transacao.confirmar();
    } catch (const db::ErroConexaoPerdida&) {
        const QString oQue = QStringLiteral("a junção das comandas (pré-venda %1)").arg(nrOrcamento);
        switch (consultarEscrita(conexao, op, prazo)) {
        case db::SituacaoOperacao::Gravada: break;
        case db::SituacaoOperacao::NaoGravada:
            throw Excecao(mensagemEscritaNaoGravada(oQue, QStringLiteral("foi desfeita"), QString(), MomentoDaEscrita::CommitSemResposta));
        case db::SituacaoOperacao::EmDuvida:
            // The till keeps the merge on its list: the next login looks at
            // the pre-sale again and undoes it only if it is still there.
            throw ErroJuncaoEmDuvida(mensagemEscritaEmDuvida(oQue, QStringLiteral("foi desfeita")) +
                                     QStringLiteral(" As comandas serão conferidas de novo no próximo login."));
        }
    }
    return comandas;
}
