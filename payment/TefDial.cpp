// The card tender's exchange with the TEF Dial client: requests written to the
// request folder, status and responses read from the response folder.
#include "payment/ClassesPagamento.h"
#include "payment/AdmTef.h"
#include "payment/EsperaTef.h"
#include "payment/TefArquivos.h"

#include "core/FuncoesConsulta.h"
#include "core/NumeracaoMaxMaisUm.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/fs/Arquivos.h"
#include "platform/fs/PastasWindows.h"
#include "platform/money/TextoDecimal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString INTPOS_001 = QStringLiteral("IntPos.001");
const QString INTPOS_STS = QStringLiteral("IntPos.STS");
const QString FIM = QStringLiteral("999-999 = 0");

QString linha(const char* campo, const QString& valor) { return QString::fromLatin1(campo) + QStringLiteral(" = ") + valor; }

bool aprovado(const QString& status) { return tef::statusAprovado(status); }

// The value of a currency in cents: "0.00" with the separator left out.
QString centavos(const Currency& valor) { return valor.formatar(2).remove(QLatin1Char(',')); }

}  // namespace

int TPagamentoEmCartao::proximoIdentificadorTEF(db::Conexao& conexao) {
    try {
        db::Query q(conexao);
        db::Transacao transacao(conexao);
        const qint64 tef = proximoDoContador(q, QStringLiteral("nrTef"));
        q.setSQL(tef >= 10000 ? QStringLiteral("Update Sequencial Set nrTef = 1 where cdCodigo = 1 ")
                              : QStringLiteral("Update Sequencial Set nrTef = COALESCE(nrTef, 0) + 1 where cdCodigo = 1 "));
        q.execSQL();
        transacao.confirmar();
        return static_cast<int>(tef);
    } catch (const std::exception& e) {
        throw Excecao(QStringLiteral("Não foi possível obter o número da transação TEF. Motivo: ") + mensagemDe(e));
    }
}

void TPagamentoEmCartao::limparPastasTEF(int incluirBanese) {
    QStringList pastas{pastaResposta, pastaRequisicao};
    if (incluirBanese == 1) pastas << pastaRespostaBanese << pastaRequisicaoBanese;
    for (const QString& p : pastas) {
        QDir pasta(pastaWindows(p));
        const QFileInfoList itens =
            pasta.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& f : itens) {
            if (p == pastaResposta) {
                // An approval nobody read is undone, never deleted: the
                // reply set aside stays, and the reply file is set aside.
                if (tef::nomeDeRespostaSeparada(f.fileName())) continue;
                if (f.fileName().compare(INTPOS_001, Qt::CaseInsensitive) == 0) {
                    tef::separarResposta(pastaResposta, f.absoluteFilePath());
                    continue;
                }
            }
            // A CNF the client has not taken stays: the request after it
            // waits for it as pending.
            if (p == pastaRequisicao && tef::confirmacaoNaoTomada(f.absoluteFilePath())) continue;
            QFile::remove(f.absoluteFilePath());
        }
    }
}

bool TPagamentoEmCartao::desfazerRespostaNaoLida() {
    // A top-up stored whose CNF the client has not taken goes first: a new
    // request would clear it from the request folder, and the client would
    // undo the top-up.
    {
        TContextoAdmTef adm;
        adm.conexao = conexao;
        if (!retomarRecargaPendente(pastaRequisicao, pastaResposta, adm, &mensagemTef)) return false;
    }
    // The reply left in the folder and the ones set aside by the waits, in
    // order. A refusal, or any other operation's reply, changed nothing and
    // goes; one that cannot be read yet is left to the next look. An
    // approved payment or cancellation was never confirmed: an NCN with its
    // own values undoes it, so a cancelled card stays charged as its tender
    // still counts it; so is an administrative function (a top-up) approved
    // after the wait for it ran out, the operator having read it was not
    // concluded, whether its reply was left in the folder or set aside by
    // the wait of a later request: the client holds it pending either way.
    QStringList respostas;
    const QString naPasta = tef::arquivo(pastaResposta, INTPOS_001);
    if (QFileInfo::exists(naPasta)) respostas << naPasta;
    respostas << tef::respostasSeparadas(pastaResposta);
    for (const QString& caminho : respostas) {
        QStringList linhas;
        try {
            linhas = tef::lerLinhas(caminho);
        } catch (const Excecao&) {
            continue;
        }
        const std::optional<tef::AprovacaoNaoLida> p = tef::aprovacaoNaoLida(linhas);
        if (!p) {
            QFile::remove(caminho);
            continue;
        }
        TCartao c;
        c.identificacao = p->identificacao;
        if (p->centavos) c.valor = Currency::deBruto(*p->centavos * (Currency::ESCALA / 100));
        c.nomeRede = p->rede;
        c.tipoTransacao = p->tipo;
        c.numeroTransacaoNSU = p->nsu;
        c.finalizacao = p->finalizacao;
        QString mensagem;
        // Told without a reason: the reply may have come after the wait ran
        // out, been left by a till that stopped, or been set aside when its
        // confirmation could not be delivered.
        // An administrative function (a top-up) named by its values, the
        // amount when it has one.
        const auto aFuncao = [&]() -> QString {
            QString t = QStringLiteral("A função administrativa TEF ") + c.identificacao + QStringLiteral(" (");
            if (c.valor > Currency()) t += QStringLiteral("R$ ") + c.valor.formatar(2) + QStringLiteral(", ");
            return t + QStringLiteral("NSU ") + c.numeroTransacaoNSU + QStringLiteral("), aprovada e não confirmada, ");
        };
        if (!naoConfirmarPagamento(c, mensagem)) {
            const QString nsu = QStringLiteral("NSU ") + c.numeroTransacaoNSU;
            if (p->operacao == QLatin1String("ADM"))
                mensagemTef = aFuncao() + QStringLiteral("não pôde ser desfeita: ");
            else if (p->operacao == QLatin1String("CNC"))
                mensagemTef = QStringLiteral("O cancelamento TEF ") + c.identificacao + QStringLiteral(" (") + nsu +
                              QStringLiteral("), aprovado e não confirmado, não pôde ser desfeito: ");
            else
                mensagemTef = QStringLiteral("A transação TEF ") + c.identificacao + QStringLiteral(" (R$ ") +
                              c.valor.formatar(2) + QStringLiteral(", ") + nsu +
                              QStringLiteral("), aprovada e não confirmada, não pôde ser desfeita: ");
            mensagemTef += mensagem + QStringLiteral("\rNenhuma nova transação foi enviada.");
            return false;
        }
        QFile::remove(caminho);
        tef::apagar(pastaResposta, INTPOS_STS);
        const QString nsu = QStringLiteral("NSU ") + c.numeroTransacaoNSU;
        if (p->operacao == QLatin1String("ADM"))
            aprovacoesDesfeitas << aFuncao() + QStringLiteral("foi desfeita no TEF: ela não vale.");
        else if (p->operacao == QLatin1String("CNC"))
            aprovacoesDesfeitas << QStringLiteral("O cancelamento TEF ") + c.identificacao + QStringLiteral(" (") + nsu +
                                       QStringLiteral("), aprovado e não confirmado, foi desfeito no TEF: o cartão "
                                                      "continua cobrado.");
        else
            aprovacoesDesfeitas << QStringLiteral("A transação TEF ") + c.identificacao + QStringLiteral(" (R$ ") +
                                       c.valor.formatar(2) + QStringLiteral(", ") + nsu +
                                       QStringLiteral("), aprovada e não confirmada, foi desfeita no TEF: o cartão "
                                                      "não foi cobrado.");
    }
    return true;
}

bool TPagamentoEmCartao::requisitarTEF(const QString& lancamento, const QString& valor, QString& identificador) {
    std::optional<Currency> lido;
    if (const std::optional<QString> t = decimal::semMarcasBrasileiras(valor.trimmed())) lido = decimal::moedaDoTexto(*t);
    if (lido) return requisitarTEF(lancamento, *lido, identificador);
    identificador.clear();
    mensagemTef = QStringLiteral("O valor da transação TEF não é válido: ") + valor;
    return false;
}

bool TPagamentoEmCartao::requisitarTEF(const QString& lancamento, Currency valor, QString& identificador) {
    identificador.clear();
    mensagemTef.clear();
    // Before anything is cleared or asked: an approval nobody read is undone.
    if (!desfazerRespostaNaoLida()) return false;
    if (cartoes.isEmpty()) limparPastasTEF(0);
    try {
        identificador = QString::number(proximoIdentificadorTEF(*conexao));
    } catch (const Excecao& e) {
        mensagemTef = e.mensagem();
        return false;
    }
    // The approval is checked against the amount asked.
    centavosPedidos_ = valor.arredondada(2).bruto() / (Currency::ESCALA / 100);
    const QStringList linhas{linha("000-000", QStringLiteral("CRT")), linha("001-000", identificador),
                             linha("002-000", lancamento + QLatin1Char(' ')), linha("003-000", centavos(valor)), FIM};
    if (!tef::enviarRequisicao(pastaRequisicao, linhas, mensagemTef)) return false;
    TSessaoEsperaTef sessao(QStringLiteral("Aguardando o módulo TEF..."));
    return tef::aguardarStatus(pastaResposta, INTPOS_STS, 8, 1000);
}

bool TPagamentoEmCartao::aguardarResposta(const QString& identificador) {
    TSessaoEsperaTef sessao(QStringLiteral("Aguardando a resposta do módulo TEF..."));
    IEsperaTef& espera = esperaTef();
    const qint64 limite = espera.limiteRespostaMs();
    qint64 esperado = 0;
    for (;;) {
        const QString caminho = tef::arquivo(pastaResposta, INTPOS_001);
        if (QFileInfo::exists(caminho)) {
            // A file that cannot be read yet (the client may still hold it)
            // is looked at again after the pause.
            std::optional<QStringList> linhas;
            try {
                linhas = tef::lerLinhas(caminho);
            } catch (const Excecao&) {
            }
            if (linhas) {
                bool outra = false;
                for (const QString& l : *linhas) {
                    // The number must be the whole value: the wait for 12 is
                    // not answered by the response to 123. A line of another
                    // shape is left to the reading, which refuses it.
                    const std::optional<tef::CampoTef> c = tef::lerCampo(l);
                    if (c && c->numero == 1 && c->sequencia == 0 && c->valor.trimmed() != identificador) {
                        outra = true;
                        break;
                    }
                }
                if (!outra) return true;
                // Another request's response is not this wait's: an approval
                // is set aside to be undone before the next request, any
                // other goes. Whether or not it left the file, the next look
                // comes after a pause.
                tef::separarResposta(pastaResposta, caminho);
                tef::apagar(pastaResposta, INTPOS_STS);
            }
        }
        if (esperado >= limite || !espera.esperar(1500)) return false;
        esperado += 1500;
    }
}

void TPagamentoEmCartao::guardarArquivoResposta(int origem, QString& nomeArquivo) {
    int n = cartoes.Count();
    while (tef::existe(pastaResposta, QStringLiteral("Resposta.") + QString::number(n))) ++n;
    const QString destino = tef::arquivo(pastaResposta, QStringLiteral("Resposta.") + QString::number(n));
    if (origem == 1) {
        tef::gravar(destino, respostaBaneseConvertida_);
    } else {
        // The voucher is a copy; the reply itself is set aside as an
        // approval nobody confirmed until its CNF is handed to the client:
        // a till stopped before that undoes it (NCN) before its next request.
        const QString resposta = tef::arquivo(pastaResposta, INTPOS_001);
        QFile::copy(resposta, destino);
        tef::separarResposta(pastaResposta, resposta);
    }
    nomeArquivo = destino;
}

QDateTime TPagamentoEmCartao::lerDataHoraServidor() {
    const QDateTime agora = pegaDataHoraBanco(*conexao);
    if (aposLerMomentoDoServidor) aposLerMomentoDoServidor();
    return agora;
}

bool TPagamentoEmCartao::pagamentoAutorizado(const QString& identificador, QString& msgAoOperador,
                                             QString& msgAoCliente, int& numLinhasComprovante, int numParcelas,
                                             const QString&, int, const QString&) {
    numLinhasComprovante = 0;
    const std::optional<qint64> pedido = std::exchange(centavosPedidos_, std::nullopt);
    if (!aguardarResposta(identificador)) {
        msgAoOperador = MENSAGEM_TEF_SEM_RESPOSTA;
        return false;
    }
    auto cartao = std::make_unique<TCartao>();
    const QString arquivoResposta = tef::arquivo(pastaResposta, INTPOS_001);
    const auto descartar = [&] {
        QFile::remove(arquivoResposta);
        tef::apagar(pastaResposta, INTPOS_STS);
    };

    // Every value is checked as it is read; what a response cannot mean is
    // collected here, and such a response is never booked.
    QStringList falhas;
    QStringList linhas;
    try {
        linhas = tef::lerLinhas(arquivoResposta);
    } catch (const Excecao& e) {
        falhas << e.mensagem();
    }
    QString status;
    int parcelas = numParcelas;
    std::optional<qint64> centavos;
    // The reply is read by its grammar and by the CRT table: a line that
    // does not fit, a field given twice, anything after 999-999, a reply to
    // another operation, a value outside its grammar, a field the reply must
    // carry and leaves out (its identification above all) or that is not
    // the request's is never read at some other value.
    const tef::RespostaTef resposta =
        tef::lerResposta(linhas, tef::protocoloCRT(), {{1, identificador}});
    falhas << resposta.falhas;
    if (resposta.recusada) {
        descartar();
        return false;
    }
    // The card is the request's: the NCN of a reply refused names it.
    cartao->identificacao = identificador;
    for (const tef::CampoTef& c : resposta.campos) {
        const QString& v = c.valor;
        switch (c.numero) {
        case 2: cartao->documentoFiscalVinculado = tef::semBrancos(v.left(12)); break;
        case 3: centavos = tef::centavos(v); break;
        case 9: status = v.left(3).trimmed(); break;
        case 10: cartao->nomeRede = tef::semBrancos(v.left(15)).toUpper(); break;
        case 11: cartao->tipoTransacao = tef::semBrancos(v.left(2)); break;
        case 12: cartao->numeroTransacaoNSU = tef::semBrancos(v.left(12)); break;
        case 14: cartao->numeroLoteTransacao = tef::semBrancos(v.left(10)); break;
        // Counts are read whole, as the reply's check read them ("0012" is 12,
        // "1 2" no number).
        case 18: parcelas = tef::contagem(v, 1, MAXIMO_PARCELAS_TEF).value_or(parcelas); break;
        case 23: cartao->horaTransacao = tef::semBrancos(v.left(8)); break;
        case 27: cartao->finalizacao = tef::semBrancos(v.left(30)); break;
        case 28:
        case 712:
        case 714: numLinhasComprovante += tef::contagem(v, 18, 99).value_or(0); break;
        case 29:
            if (cartao->nomeRede != QLatin1String("HIPERCARD") && c.sequencia == 4 &&
                tef::semBrancos(tef::semAspas(v.left(30))) == QLatin1String("HIPERCARD"))
                cartao->nomeCartaoSistema = QStringLiteral("HIPERCARD");
            break;
        case 30: msgAoOperador = v.left(40); break;
        case 31: msgAoCliente = v.left(40); break;
        default: break;
        }
    }
    if (parcelas == 0) parcelas = 1;
    const bool aprovada = tef::statusAprovado(status);
    if (aprovada && falhas.isEmpty()) {
        if (!centavos || *centavos == 0) falhas << QStringLiteral("a resposta não traz o valor aprovado");
        else if (pedido && *centavos > *pedido)
            falhas << QStringLiteral("o valor aprovado (%1) é maior que o pedido (%2)")
                          .arg(Currency::deBruto(*centavos * (Currency::ESCALA / 100)).formatar(2),
                               Currency::deBruto(*pedido * (Currency::ESCALA / 100)).formatar(2));
    }
    if (!falhas.isEmpty()) {
        // Approved or not, the client is told not to confirm what the till
        // could not read.
        QString mensagemNcn;
        const bool desfeita = naoConfirmarPagamento(*cartao, mensagemNcn);
        descartar();
        msgAoOperador = QStringLiteral("A resposta do módulo TEF não pôde ser aceita e a transação ") +
                        (desfeita ? QStringLiteral("foi desfeita.") : QStringLiteral("não foi desfeita: ") + mensagemNcn) +
                        QStringLiteral("\rMotivo: ") + falhas.join(QStringLiteral("; ")) + QLatin1Char('.');
        return false;
    }
    if (!aprovada) {
        descartar();
        return false;
    }

    try {
        cartao->dataTransacao = lerDataHoraServidor();
        cartao->valor = Currency::deBruto(*centavos * (Currency::ESCALA / 100));
        cartao->tpIntegra = 1;
        cartao->TipoPagamentoSistema = TCartao::getTipoPagamentoCartao(cartao->tipoTransacao);
        if (cartao->nomeCartaoSistema != QLatin1String("HIPERCARD")) cartao->nomeCartaoSistema = cartao->nomeRede;
        // A network no card company answers to (the look-up has told the
        // operator) is booked under the generic card company.
        try {
            cartao->codigo = TCartao::getCodigoCartao(*conexao, cartao->nomeCartaoSistema);
        } catch (const ECartaoNaoCadastrado&) {
            cartao->codigo = CODIGO_CARTAO_REDE_DESCONHECIDA;
        }
        cartao->nomeCartaoSistema = cartao->nomeRede;
        cartao->numeroParcelas = parcelas;
        cartao->taxaAdiministracao =
            TCartao::getTaxaAdministracao(*conexao, cartao->codigo, cartao->TipoPagamentoSistema, parcelas);
        QString nome;
        guardarArquivoResposta(0, nome);
        cartao->nomeArquivoRetorno = nome;
        // Due from the card's own date: a second read of the server's clock
        // could fall on the next day at midnight.
        const QDate base = cartao->dataTransacao.date();
        cartao->gerarParcelas(cartao->tipoTransacao == QLatin1String("12") ? 1 : cartao->numeroParcelas, base);
    } catch (const std::exception& e) {
        // The client approved a transaction the tender does not hold: it is
        // not confirmed, so the client undoes it. The reply set aside for the
        // voucher goes once the NCN is handed over; otherwise it stays to be
        // undone before the next request.
        QString mensagemNcn;
        const bool desfeita = naoConfirmarPagamento(*cartao, mensagemNcn);
        if (desfeita) tef::retirarAprovacaoSeparada(pastaResposta, QStringLiteral("CRT"), identificador);
        descartar();
        msgAoOperador = QStringLiteral("O pagamento aprovado pelo TEF não pôde ser registrado e ") +
                        (desfeita ? QStringLiteral("foi desfeito.") : QStringLiteral("não foi desfeito: ") + mensagemNcn) +
                        QStringLiteral("\rMotivo: ") + mensagemDe(e);
        return false;
    }
    valor += cartao->valor;
    cartoes.Add(std::move(cartao));
    return true;
}

bool TPagamentoEmCartao::confirmarPagamento(QString* mensagem) {
    if (cartoes.isEmpty()) return false;
    TCartao& c = *cartoes[cartoes.Count() - 1];
    const QStringList linhas{linha("000-000", QStringLiteral("CNF")), linha("001-000", c.identificacao),
                             linha("002-000", c.documentoFiscalVinculado), linha("010-000", c.nomeRede),
                             linha("012-000", c.numeroTransacaoNSU), linha("027-000", c.finalizacao), FIM};
    QString motivo;
    TSessaoEsperaTef sessao(QStringLiteral("Confirmando a transação TEF..."));
    if (!tef::enviarRequisicao(pastaRequisicao, linhas, motivo, 500)) {
        // Never handed over: the approval stays set aside and goes as an NCN
        // before the next request, so the card does not hold. It leaves the
        // tender (no voucher is printed for it) and the operator is told.
        if (mensagem)
            *mensagem = QStringLiteral("A transação TEF %1 (R$ %2, NSU %3) foi aprovada, mas a confirmação não pôde "
                                       "ser entregue ao módulo TEF: %4\rA transação não vale e não fica no "
                                       "pagamento: será desfeita no TEF antes da próxima transação.")
                            .arg(c.identificacao, c.valor.formatar(2), c.numeroTransacaoNSU, motivo);
        valor -= c.valor;
        cartoes.Delete(cartoes.Count() - 1);
        return false;
    }
    // Handed over: the CNF settles the approval (a CNF not taken is never
    // cleared), so it is no longer one to undo.
    tef::retirarAprovacaoSeparada(pastaResposta, QStringLiteral("CRT"), c.identificacao);
    // From here the card holds: its voucher is owed even if the till stops
    // before it prints (the next start prints it).
    if (!arquivoComprovantesPorImprimir.isEmpty()) guardarComprovantePorImprimir(arquivoComprovantesPorImprimir, c);
    esperaTef().esperar(500);
    if (!tef::aguardarStatus(pastaResposta, INTPOS_STS, 35, 1000)) {
        if (mensagem) *mensagem = QStringLiteral("A confirmação da transação TEF não foi recebida.");
        return false;
    }
    c.confirmado = true;
    tef::separarResposta(pastaResposta, tef::arquivo(pastaResposta, INTPOS_001));
    return true;
}

bool TPagamentoEmCartao::requisitarCancelamento(TCartao& c, QString& mensagem) {
    mensagem.clear();
    // A cancellation is a new transaction: an approval nobody read is undone
    // first.
    if (!desfazerRespostaNaoLida()) {
        mensagem = mensagemTef;
        return false;
    }
    const QStringList linhas{linha("000-000", QStringLiteral("CNC")),
                             linha("001-000", c.identificacao),
                             linha("003-000", centavos(c.valor)),
                             linha("010-000", c.nomeRede),
                             linha("012-000", c.numeroTransacaoNSU),
                             linha("022-000", c.dataTransacao.toString(QStringLiteral("ddMMyyyy"))),
                             linha("023-000", c.horaTransacao),
                             FIM};
    if (!tef::enviarRequisicao(pastaRequisicao, linhas, mensagem)) return false;
    TSessaoEsperaTef sessao(QStringLiteral("Aguardando o módulo TEF..."));
    if (tef::aguardarStatus(pastaResposta, INTPOS_STS, 8, 1000)) return true;
    mensagem = tef::MENSAGEM_MODULO_INATIVO;
    return false;
}

bool TPagamentoEmCartao::lerRespostaCancelamento(TCartao& c, QString& msgAoOperador, QString& msgAoCliente) {
    if (!aguardarResposta(c.identificacao)) {
        msgAoOperador = MENSAGEM_TEF_SEM_RESPOSTA;
        return false;
    }
    const QString caminho = tef::arquivo(pastaResposta, INTPOS_001);
    QString status;
    int linhas = 0;
    QStringList falhas;
    QString finalizacao;
    QStringList conteudo;
    try {
        conteudo = tef::lerLinhas(caminho);
    } catch (const Excecao& e) {
        falhas << e.mensagem();
    }
    QFile::remove(caminho);
    tef::apagar(pastaResposta, INTPOS_STS);
    // Read by its grammar and by the CNC table: the identification must be
    // there and be the card's; a count of voucher lines that is not a number
    // is a reply the till cannot read.
    const tef::RespostaTef resposta = tef::lerResposta(conteudo, tef::protocoloCNC(), {{1, c.identificacao}});
    if (resposta.recusada) return false;
    falhas << resposta.falhas;
    for (const tef::CampoTef& campo : resposta.campos) {
        const QString& v = campo.valor;
        switch (campo.numero) {
        case 9: status = v.left(3).trimmed(); break;
        case 28: linhas = tef::contagem(v, -1, 99).value_or(-1); break;
        case 30: msgAoOperador = v.left(40); break;
        case 27: finalizacao = tef::semAspas(v.left(30)); break;
        case 31: msgAoCliente = v.left(40); break;
        default: break;
        }
    }
    if (!falhas.isEmpty()) {
        // Not confirmed, the cancellation does not take: the card stays.
        msgAoOperador = QStringLiteral("A resposta do cancelamento não pôde ser lida e o cancelamento não foi "
                                       "confirmado: o cartão continua no pagamento.\rMotivo: ") +
                        falhas.join(QStringLiteral("; ")) + QLatin1Char('.');
        return false;
    }
    if (!aprovado(status)) return false;
    if (linhas <= 0) {
        msgAoOperador = QStringLiteral("O cancelamento foi aprovado sem comprovante e não foi confirmado: o cartão "
                                       "continua no pagamento.");
        return false;
    }
    // Only an accepted cancellation gives the card the reference its
    // confirmation sends back.
    c.finalizacaoCancelamento = finalizacao;
    return true;
}

bool TPagamentoEmCartao::confirmarCancelamento(TCartao& c, QString& mensagem) {
    mensagem.clear();
    const QStringList linhas{linha("000-000", QStringLiteral("CNF")), linha("001-000", c.identificacao),
                             linha("010-000", c.nomeRede), linha("027-000", c.finalizacaoCancelamento), FIM};
    if (!tef::enviarRequisicao(pastaRequisicao, linhas, mensagem)) return false;
    TSessaoEsperaTef sessao(QStringLiteral("Confirmando o cancelamento TEF..."));
    // A CNF still in the request folder after the looks was never taken: the
    // client undoes the cancellation it was not told to keep, so the card
    // stays charged. It is withdrawn, or the client back would take it and
    // cancel a card the tender still counts. One gone without a status was
    // taken: the cancellation holds.
    if (!tef::aguardarStatus(pastaResposta, INTPOS_STS, 15, 1000) &&
        QFile::remove(tef::arquivo(pastaRequisicao, INTPOS_001))) {
        mensagem = QStringLiteral("O módulo TEF não tomou a confirmação do cancelamento e o desfaz: o cartão não foi "
                                  "cancelado.");
        return false;
    }
    tef::separarResposta(pastaResposta, tef::arquivo(pastaResposta, INTPOS_001));
    return true;
}

bool TPagamentoEmCartao::naoConfirmarPagamento(TCartao& c, QString& mensagem) {
    mensagem = QStringLiteral("CANCELADA A TRANSAÇÃO\rDoc. Nº: ") + c.numeroTransacaoNSU + QStringLiteral("\rRede: ") +
               c.nomeRede;
    if (c.valor > Currency()) mensagem += QStringLiteral("\rValor R$ ") + c.valor.formatar(2);
    const QStringList linhas =
        tef::linhasNcn(c.identificacao, c.nomeRede, c.numeroTransacaoNSU, c.finalizacao, c.tipoTransacao);
    QString motivo;
    if (!tef::enviarRequisicao(pastaRequisicao, linhas, motivo)) {
        mensagem = motivo;
        return false;
    }
    TSessaoEsperaTef sessao(QStringLiteral("Aguardando o módulo TEF..."));
    if (!tef::aguardarStatus(pastaResposta, INTPOS_STS, 8, 1000)) {
        mensagem = tef::MENSAGEM_MODULO_INATIVO;
        return false;
    }
    const int i = cartoes.IndexOf(&c);
    if (i >= 0) {
        valor -= c.valor;
        cartoes.Delete(i);
    }
    return true;
}

bool TPagamentoEmCartao::cancelarCartao(const QString& identificador, QString& mensagemAoOperador,
                                        QString& mensagemAoCliente) {
    mensagemAoOperador.clear();
    mensagemAoCliente.clear();
    bool resposta = false;
    bool banese = false;
    int i = 0;
    while (i < cartoes.Count()) {
        TCartao& c = *cartoes[i];
        if (c.identificacao != identificador) {
            ++i;
            continue;
        }
        // A Banese card's identification (always 1111) may be a TEF Dial
        // number too: the TEF Dial client undoes only its own cards.
        if (c.cobradoNoModuloBanese()) {
            banese = true;
            ++i;
            continue;
        }
        if (!c.confirmado) {
            resposta = naoConfirmarPagamento(c, mensagemAoOperador);
            if (resposta) tef::retirarAprovacaoSeparada(pastaResposta, QStringLiteral("CRT"), identificador);
            // The card left the list: the next one is now at i.
            if (!resposta) ++i;
            continue;
        }
        QString motivo;
        if (!requisitarCancelamento(c, motivo)) {
            mensagemAoOperador = motivo;
            ++i;
            continue;
        }
        if (!lerRespostaCancelamento(c, mensagemAoOperador, mensagemAoCliente)) {
            ++i;
            continue;
        }
        // The card leaves the tender only once the client took the
        // cancellation's confirmation: a cancellation it never acknowledged
        // may still be undone by it, and the card is then still charged.
        mensagemAoOperador.clear();
        resposta = confirmarCancelamento(c, motivo);
        if (resposta) {
            std::unique_ptr<TCartao> cancelado = cartoes.Extract(i);
            valor -= cancelado->valor;
        } else {
            mensagemAoOperador = (motivo.isEmpty() ? QStringLiteral("A confirmação do cancelamento TEF não foi "
                                                                    "recebida.")
                                                   : motivo) +
                                 QStringLiteral("\rO cartão continua no pagamento.");
        }
        return resposta;
    }
    if (banese && !resposta && mensagemAoOperador.isEmpty())
        mensagemAoOperador = QStringLiteral("O cartão Banese não é cancelado pelo TEF: cancele-o pelo módulo do "
                                            "Banese. O cartão continua no pagamento.");
    return resposta;
}
