/*
 * Decides an item's ICMS tax situation and derives the rates and bases that hang on it, along with
 * the PIS/COFINS situation. A situation text is one origin digit followed by a two-digit code
 * (CST) or a three-digit code (CSOSN), and the rules swap the code while keeping the origin. The
 * order of calls matters: the ICMS situation must be stored in the item before its rate and base
 * reduction are asked for, and the PIS and COFINS situations before their bases and rates. The
 * decision also leaves a public-procurement mark on the item, which the rate reads, and an ST
 * answer on the sale, which later items reuse. Product data comes from the row in use in the
 * context, so that row must belong to the item being worked on.
 */
#include "fiscal/item/CstItem.h"

#include "core/Funcoes.h"
#include "fiscal/item/FuncoesFiscais.h"
#include "fiscal/item/TabelasFiscais.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "fiscal/item/RegrasItem.h"

namespace {

// Accepts the ASCII digits 0 to 9 and refuses an empty text; digits of other scripts do not pass,
// so the later conversion to a number holds.
bool soDigitos(const QString& t) {
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// "160" gives 1; an empty text gives -1, which no origin list contains.
int origemCst(const QString& cst) { return cst.isEmpty() ? -1 : cst.at(0).unicode() - '0'; }

bool em(int codigo, std::initializer_list<int> lista) {
    for (int c : lista)
        if (c == codigo) return true;
    return false;
}

// A PIS/COFINS situation as a number; text that is no number counts as 0.
int numeroCstPis(const QString& cst) {
    bool ok = false;
    const int n = cst.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// "06" is in the untaxed list and leads to a zero base and rate; "50" is not and keeps them.
bool cstPisSemTributo(const QString& cst) {
    const int n = numeroCstPis(cst);
    return (n >= 4 && n <= 9) || n == 49 || n == 70 || n == 99;
}

// Compared with a group name already put in upper case, so this text must stay in upper case to
// match.
const QString GRUPO_EQUIPAMENTO_AGRICOLA = QStringLiteral("EQUIP. AGRICOLA");
const QString TIPO_CLIENTE_CONSTRUCAO = QStringLiteral("MAT. DE CONSTRUCAO");

} // namespace

// --- tax situation texts ------------------------------------------------------------

bool cstBemFormado(const QString& cst) { return (cst.size() == 3 || cst.size() == 4) && soDigitos(cst); }

// Drops the origin: "060" gives 60 and "0500" gives 500. A wrong length, an empty text included,
// gives -1, which matches none of the code lists here, while the right length with a non-digit
// throws.
int codigoCst(const QString& cst) {
    if (cst.size() != 3 && cst.size() != 4) return -1;
    if (!soDigitos(cst)) throw Excecao(QStringLiteral("CST/CSOSN do ICMS inválido: \"%1\".").arg(cst));
    return cst.mid(1).toInt();
}

// The result's length follows the new code, so callers pass two digits for a CST and three for a
// CSOSN: "160" with "10" becomes "110". With an empty text the origin is missing and the result is
// too short to count as a situation.
QString trocarCodigoCst(const QString& cst, const QString& codigo) { return cst.left(1) + codigo; }

// The length picks the code table: "010" and "0900" are taxed, "060" and "0101" are not.
bool isCstTributadoICMS(const QString& cst) {
    const int c = codigoCst(cst);
    if (cst.size() == 3) return em(c, {0, 10, 20, 70, 90});
    if (cst.size() == 4) return c == 900;
    return false;
}

// The sale tab is answered before the text is parsed, so a malformed situation does not throw
// there. Codes 90 and 900 count only when the operator chose to calculate ST.
bool isCstSubstitutoTributario(const QString& cst, bool isNFC, bool calcularST) {
    if (isNFC) return false;
    const int c = codigoCst(cst);
    if (cst.size() == 3) return em(c, {10, 30, 70}) || (c == 90 && calcularST);
    if (cst.size() == 4) return em(c, {201, 202, 203}) || (c == 900 && calcularST);
    return false;
}

// No length check is needed to tell the two tables apart, since three characters cannot yield 500.
bool isCstSTCobradoAnteriormente(const QString& cst) {
    const int c = codigoCst(cst);
    return c == 60 || c == 500;
}

// Needs both a foreign-origin digit from the list and a taxed code: "100" qualifies, "000" and
// "160" do not. A true answer leads to the 4% interstate rate for companies outside Simples.
bool isCstImportadoTributado(const QString& cst) {
    if (cst.size() != 3) return false;
    const int c = codigoCst(cst);
    return em(origemCst(cst), {1, 2, 3, 8}) && em(c, {0, 10, 20, 70, 90});
}

bool isCstDesoneracaoICMS(const QString& cst) {
    if (cst.size() != 3) return false;
    return em(codigoCst(cst), {30, 40, 70});
}

// Codes of both tables share one list because their numbers do not overlap. With `semCst40e41`
// set, "040" and "041" drop out; the others are not affected.
bool isCstDifal(const QString& cst, bool semCst40e41) {
    const int c = codigoCst(cst);
    if (c < 0) return false;
    if (em(c, {0, 20, 60, 90, 102, 103, 300, 400, 500})) return true;
    return !semCst40e41 && (c == 40 || c == 41);
}

// Replaces codes while keeping the origin: "170" becomes "120" and "0202" becomes "0500". Codes
// without a replacement pass unchanged.
QString converterCstParaNFCe(const QString& cst, bool isNFC) {
    if (!isNFC) return cst;
    const int c = codigoCst(cst);
    if (cst.size() == 3) {
        if (c == 10 || c == 30) return trocarCodigoCst(cst, QStringLiteral("60"));
        if (c == 50 || c == 51) return trocarCodigoCst(cst, QStringLiteral("40"));
        if (c == 70) return trocarCodigoCst(cst, QStringLiteral("20"));
        return cst;
    }
    if (cst.size() == 4) {
        if (c == 101) return trocarCodigoCst(cst, QStringLiteral("102"));
        if (c == 201 || c == 202 || c == 203) return trocarCodigoCst(cst, QStringLiteral("500"));
        return cst;
    }
    // Neither CST nor CSOSN by length: the sale tab gets an empty situation, not the malformed
    // text.
    return QString();
}

// --- the CST decision -----------------------------------------------------------------

bool TCstItem::perguntarST() {
    // Callers test their other conditions before calling, so the operator is asked only when the
    // answer can change the situation.
    const TLinhaProduto& p = ctx_.linhaProduto();
    ui::Mensagem m;
    m.texto = QStringLiteral("Deseja calcular o ICMS substituto para este produto?");
    m.titulo = QStringLiteral("Produto: ") + QString::number(p.cdProduto) + QStringLiteral(" - ") + p.nmProduto;
    m.icone = ui::Icone::Nenhum;
    m.botoes = ui::Botoes::SimNao;
    // No is the preselected answer, so ST is charged only after a deliberate Yes.
    m.padrao = ui::Resposta::Nao;
    return ui::mostrar(m) == ui::Resposta::Sim;
}

// Steps 2, 3, 5, 6 and 7 return as soon as they apply, and so does a Yes to the question in steps
// 9 and 10. From step 11 on, the steps rewrite `cst` one after the other, so a later one sees and
// may replace what an earlier one chose; moving a step changes results.
QString TCstItem::definirCstIcmsItem(const QString& nomeGrupo, const QString& cfop, TItemNF& item, int modalidadeST,
                                     int /*codigoGrupo*/) {
    // Cleared before any early return: a mark left from an earlier calculation would make
    // definirAliquotaIcmsItem give a zero rate inside the state.
    item._isComprasNET = false;
    const TLinhaProduto& p = ctx_.linhaProduto();
    const TOpcoesDocumento& o = ctx_.opcoes;
    TDestinatario2G* dest = ctx_.venda.dest.get();
    const bool simples = ctx_.simples();
    const bool intra = ctx_.intraestadual();
    const QString grupo = nomeGrupo.toUpper();
    TRegrasItem regras(ctx_);
    // The ST form of a situation in the company's table: "060" becomes "010", and under Simples
    // "0500" becomes "0203".
    auto st = [&](const QString& cst) {
        return trocarCodigoCst(cst, simples ? QStringLiteral("203") : QStringLiteral("10"));
    };

    // 2. the sale tab takes the NFC-e form of the product's CST
    if (o.isNFC) return converterCstParaNFCe(p.cstICMS, true);
    // 3. typed in the tax-field panel
    if (o.painelImpostosAberto && o.cbxCST.size() >= 3) return o.cbxCST;
    // 4.
    QString cst = (o.cbxCSTHabilitado && o.cbxCSTSelecionado) ? o.cbxCST : p.cstICMS;
    // 5. note of a fiscal coupon
    if (o.tipoLancamento == 0 && ctx_.config.destacarIcmsNotaDeCupom != QLatin1String("S"))
        return trocarCodigoCst(cst, simples ? QStringLiteral("400") : QStringLiteral("41"));
    // 6. "Isentar de ICMS"
    if (o.ckIsencaoICMS && ctx_.isNotaDeVenda()) {
        // Items whose ST was charged earlier keep 60 or 500 even when the exemption box is ticked.
        if (!isCstSTCobradoAnteriormente(cst))
            cst = trocarCodigoCst(cst, simples ? QStringLiteral("400") : QStringLiteral("40"));
        return cst;
    }
    // 7. public procurement inside the state
    if (intra && o.chkComprasNet && ctx_.isNotaDeVenda()) {
        // Outside Simples just 0 and 20 are exempted: "020" becomes "040", while "010" stays.
        // Under Simples every code except 500 becomes 400.
        const int c = codigoCst(cst);
        if ((!simples && (c == 0 || c == 20)) || (simples && c != 500)) {
            item._isComprasNET = true;
            cst = trocarCodigoCst(cst, simples ? QStringLiteral("400") : QStringLiteral("40"));
        }
        // Returns whether or not the code changed, so the ST questions and the later steps do not
        // apply to these sales.
        return cst;
    }
    // 8.
    if (simples && dest && dest->_indFinal == 1 && codigoCst(cst) == 101)
        cst = trocarCodigoCst(cst, QStringLiteral("102"));
    // 9. and 10. the ST question
    const bool flagMva = p.FlagMVAST == QLatin1String("S");
    // The question stands last in the condition so that it appears only when the rest holds. This
    // one is for sales outside the state and the next for sales inside it, so one item meets at
    // most one of the two; a No goes on to the later steps.
    if (ctx_.perfil.perguntarSTInterestadual && flagMva && !intra && perguntarST()) return st(cst);
    if (ctx_.destinatarioPessoaFisica() && flagMva && ctx_.config.vAtacadista == QLatin1String("S") && intra
        && perguntarST())
        return st(cst);
    // 11.
    if (regras.entrouNaRegraSTProducaoPropria()) cst = st(cst);
    // 12. building materials
    if (ctx_.perfil.regrasMaterialDeConstrucao) {
        const bool construcao = dest && dest->_tipoCliente.toUpper() == TIPO_CLIENTE_CONSTRUCAO;
        // Outside the state the code is replaced for any recipient, even one step 11 had just
        // turned into ST; inside it, only for building-material customers.
        if (simples) {
            if (!intra) cst = trocarCodigoCst(cst, QStringLiteral("101"));
            else if (construcao) cst = trocarCodigoCst(cst, QStringLiteral("201"));
        } else {
            if (!intra) cst = trocarCodigoCst(cst, QStringLiteral("00"));
            else if (construcao) cst = trocarCodigoCst(cst, QStringLiteral("10"));
        }
        if (dest && dest->_indIEDest == QLatin1String("9") && codigoCst(cst) == 101)
            cst = trocarCodigoCst(cst, QStringLiteral("102"));
    }
    // 13. by recipient type
    if (ctx_.perfil.cstPorTipoDestinatario) {
        // A missing recipient counts as outside the state here. Inside it, individuals get 40 for
        // two product groups and "PJCOMIE" gets 00; other recipient types keep their code.
        if (!intra) {
            cst = trocarCodigoCst(cst, QStringLiteral("00"));
        } else if (dest) {
            if (ctx_.destinatarioPessoaFisica()) {
                if (grupo == QStringLiteral("RAÇÃO") || grupo == QStringLiteral("MEDICAMENTOS"))
                    cst = trocarCodigoCst(cst, QStringLiteral("40"));
            } else if (dest->_tipoDestinatario == QLatin1String("PJCOMIE")) {
                cst = trocarCodigoCst(cst, QStringLiteral("00"));
            }
        }
    }
    // 14. ST chosen per document on items with ST charged earlier
    if (ctx_.perfil.stEscolhidoNoDocumento && dest && dest->_indFinal == 0 && isCstSTCobradoAnteriormente(cst)) {
        // Outside the state nothing is asked: modality 1, 2 or 3 together with CFOP 6404 brings
        // ST, and other combinations keep the earlier situation.
        if (!intra) {
            if ((modalidadeST == 1 || modalidadeST == 2 || modalidadeST == 3) && cfop == QLatin1String("6404"))
                cst = st(cst);
        } else if (ctx_.venda.vCalcSub) {
            cst = st(cst);
        } else if (perguntarST()) {
            cst = st(cst);
            // A Yes is kept on the sale, so the following items take ST without being asked. A No
            // stores false, which means the next such item asks again.
            ctx_.venda.vCalcSub = true;
        } else {
            ctx_.venda.vCalcSub = false;
        }
    }
    // 15. shipments of items with ST charged earlier
    if (ctx_.perfil.remessaSTSemTributacao && isCstSTCobradoAnteriormente(cst)
        && (cfop == QLatin1String("2919") || cfop == QLatin1String("1919") || cfop == QLatin1String("6114")
            || cfop == QLatin1String("5114")))
        cst = trocarCodigoCst(cst, simples ? QStringLiteral("400") : QStringLiteral("41"));
    // 16. agricultural equipment
    bool convertidoEquipamento = false;
    if (ctx_.perfil.regrasEquipamentoAgricola && intra && codigoCst(cst) == 40 && grupo == GRUPO_EQUIPAMENTO_AGRICOLA) {
        cst = trocarCodigoCst(cst, simples ? QStringLiteral("400") : QStringLiteral("20"));
        // Step 18 would turn a 20 inside the state into 40; this mark keeps the code just given.
        convertidoEquipamento = true;
    }
    // 17.
    if (regras.entrouNaRegraX20DaTilvem(item)) cst = trocarCodigoCst(cst, QStringLiteral("20"));
    // Applied after the 20 rule, so 40 stands when both hold.
    if (regras.entrouNaRegraX40DaTilvem(item)) cst = trocarCodigoCst(cst, QStringLiteral("40"));
    // 18. distributors
    if (ctx_.config.tipoAtividade == QLatin1String("D") && !simples) {
        const int c = codigoCst(cst);
        // Inside the state a 20 becomes 40, and outside it a 40 becomes taxed: "140" turns into
        // "100" and "040" into "020". The 20 given here may then take the product's DistRed as its
        // base reduction.
        if (intra) {
            if (c == 20 && !ctx_.perfil.semAjusteCstDistribuidora && !convertidoEquipamento) {
                const bool mantem = ctx_.perfil.regrasEquipamentoAgricola && grupo == GRUPO_EQUIPAMENTO_AGRICOLA;
                if (!mantem) cst = trocarCodigoCst(cst, QStringLiteral("40"));
            }
        } else if (c == 40 && !ctx_.perfil.semAjusteCstDistribuidora) {
            const int origem = origemCst(cst);
            cst = trocarCodigoCst(cst, (origem >= 1 && origem <= 3) ? QStringLiteral("00") : QStringLiteral("20"));
        }
    }
    return cst;
}

// --- rates ------------------------------------------------------------------------------

double TCstItem::definirAliquotaIcmsItem(const TItemNF& item) {
    // The branches are ranked, and the first that fits decides: sale tab, open tax panel, CFOP
    // 5922 or 6922, recipient abroad, same state, other state. The item's CST and CFOP must be set
    // beforehand.
    const TLinhaProduto& p = ctx_.linhaProduto();
    const TOpcoesDocumento& o = ctx_.opcoes;
    const TDestinatario2G* dest = ctx_.venda.dest.get();
    const QString& cst = item._CST_ICMS;
    const QString uf = ctx_.ufDestinatario();
    double aliquota = 0;
    if (o.isNFC) {
        aliquota = isCstTributadoICMS(cst) ? p.aliquotaICMS_ISSQN : 0;
    } else if (o.painelImpostosAberto) {
        // With the panel open, a rate already on the item wins, then the interstate rate for a
        // matching final consumer, and last the typed field. The CST is not tested for being taxed
        // here.
        if (item._pAliquota_ICMS != 0)
            aliquota = item._pAliquota_ICMS;
        else if (dest && dest->_indFinal == 1 && dest->_idDest == 2 && dest->_indIEDest == QLatin1String("1"))
            aliquota = retornarAliquotaInterestadual(uf, ctx_.config.vEstado, cst);
        else
            aliquota = numeroDoCampo(o.EdtIcmsDevolucao);
    } else if (item._CFOP == QLatin1String("5922") || item._CFOP == QLatin1String("6922")) {
        aliquota = 0;
    } else if (uf == QLatin1String("EX")) {
        // Must come before the state comparison, since "EX" would otherwise be handled as another
        // state.
        aliquota = ctx_.config.aliquotaInterna_ICMS;
    } else if (ctx_.intraestadual()) {
        if (item._isComprasNET || !isCstTributadoICMS(cst)) {
            aliquota = 0;
        } else {
            // The three settings build on each other: a rate suppressed to 0 can be filled again
            // by the company's internal rate, and the own-production ST rule replaces either
            // result.
            aliquota = ctx_.perfil.semAliquotaIcmsInterna ? 0 : p.aliquotaICMS_ISSQN;
            if (aliquota == 0 && ctx_.perfil.aliquotaInternaQuandoProdutoSemAliquota)
                aliquota = ctx_.config.aliquotaInterna_ICMS;
            if (TRegrasItem(ctx_).entrouNaRegraSTProducaoPropria()) aliquota = ctx_.config.aliquotaInterna_ICMS;
        }
    } else {
        // Outside the state "060" gives 0, "100" gives 4 for a company outside Simples, and "000"
        // takes the rate from the state table. Under Simples the 4% is skipped.
        if (!isCstTributadoICMS(cst))
            aliquota = 0;
        else if (!ctx_.simples() && isCstImportadoTributado(cst))
            aliquota = 4;
        else
            aliquota = retornarAliquotaInterestadual(uf, ctx_.config.vEstado, cst);
    }
    return arredondarCasasDecimais(2, aliquota);
}

double TCstItem::definirReducaoBaseIcmsItem(const TItemNF& item) {
    const TLinhaProduto& p = ctx_.linhaProduto();
    const TOpcoesDocumento& o = ctx_.opcoes;
    const QString& cst = item._CST_ICMS;
    // Leaves before the special rules, so an untaxed situation cannot pick up a reduction from
    // them.
    if (!isCstTributadoICMS(cst)) return 0;
    double reducao = 0;
    if (!o.isNFC && o.painelImpostosAberto && o.cbxCST.size() >= 3)
        reducao = numeroDoCampo(o.edtReducaoICMS);
    else
        reducao = p.reducaoICMS > 0 ? arredondarCasasDecimais(2, p.reducaoICMS) : 0;

    if (TRegrasItem(ctx_).entrouNaRegraX20DaTilvem(item)) {
        // The first four NCM digits choose a fixed reduction that replaces the typed or registered
        // one: NCM 12019000 gives 30. Other headings keep the value found above.
        const QString ncm = item._NCM.left(4);
        if (ncm == QLatin1String("1005") || ncm == QLatin1String("1104") || ncm == QLatin1String("1201"))
            reducao = 30;
        else if (ncm == QLatin1String("1507"))
            reducao = 60;
    }
    if (ctx_.config.tipoAtividade == QLatin1String("D") && !ctx_.simples() && !ctx_.intraestadual()
        && codigoCst(cst) == 20 && cst.size() == 3 && !ctx_.perfil.semAjusteCstDistribuidora && p.reducaoICMS == 0) {
        // Used when the product has no reduction of its own for a distributor's interstate 20. A
        // zero here is still returned, after the operator has been warned.
        reducao = arredondarCasasDecimais(2, p.DistRed);
        if (reducao == 0) {
            // Keeps the Enter-as-Tab hook off while the message is open; its destructor turns the
            // hook on again when the block ends.
            EnterComoTabDesligado gancho(ctx_.tela);
            ui::aviso(QStringLiteral("O campo redução na base de cálculo para fora do estado está igual a zero, "
                                     "consequentimente tributará 100%"),
                      QStringLiteral("Atenção"));
        }
    }
    return reducao;
}

double TCstItem::definirMvaSTItem(int modalidadeST, int codigoGrupo, const QString& cfop, const QString& cst) {
    if (ctx_.isNFC()) return 0;
    const TLinhaProduto& p = ctx_.linhaProduto();
    double mva = 0;
    // Later choices replace earlier ones: the margin found here gives way to own production or
    // building materials, and those to the calculate-ST box. With MVAST 35, own production gives
    // 20; ticking the box with MVASTRET 28 then gives 28.
    if (!ctx_.perfil.stEscolhidoNoDocumento) {
        mva = arredondarCasasDecimais(2, p.MVAST);
    } else if (cst.size() == 3 && codigoCst(cst) == 10 && cfop == QLatin1String("6404")) {
        // margins by the ST base modality on interstate sales with ST
        switch (modalidadeST) {
        case 2: mva = 0; break;
        case 1: mva = 41.06; break;
        case 3: mva = 49.86; break;
        // A modality without a fixed margin falls back to the product's own.
        default: mva = p.MVAST; break;
        }
    } else {
        mva = p.MVAST;
    }
    if (TRegrasItem(ctx_).entrouNaRegraSTProducaoPropria())
        mva = 20.00;
    else if (ctx_.perfil.regrasMaterialDeConstrucao && ctx_.venda.vTpCLIENTE.texto() == TIPO_CLIENTE_CONSTRUCAO)
        mva = codigoGrupo == 2 ? 33.00 : 37.00;
    // Stands last so that the operator's box overrules the product margin and the fixed ones; a
    // zero MVASTRET therefore gives a zero margin.
    if (ctx_.opcoes.chkCalcularST) mva = arredondarCasasDecimais(2, p.MVASTRET);
    return mva;
}

double TCstItem::retornarAliquotaIcmsEstado(const QString& uf) { return ctx_.tabelas.aliquotaIcmsEstado(uf); }

QString TCstItem::retornarAliquotaIPI(const QString& codigoIPI) {
    // A code the table does not know yields the text of a zero rate, so the result can go straight
    // into a text field.
    const std::optional<double> v = ctx_.tabelas.aliquotaIPI(codigoIPI);
    return v ? formatarFloat(*v, QStringLiteral("0.00")) : QStringLiteral("0,00");
}

// Services are settled before the product row is touched, so they need no row. For products the
// sale tab comes next, then the company type; inside each type the coupon-note test comes before
// the operation's nature.
QString TCstItem::definirCstPisCofins(const TItemNF& item) {
    if (!item._isProduto) return QStringLiteral("99");
    const TLinhaProduto& p = ctx_.linhaProduto();
    const TOpcoesDocumento& o = ctx_.opcoes;
    auto deSimples = [](const QString& cst) {
        bool ok = false;
        cst.trimmed().toInt(&ok);
        // Text that is no number, "04" and "99" become "99"; another situation such as "01" passes
        // unchanged.
        if (!ok || cst == QLatin1String("04") || cst == QLatin1String("99")) return QStringLiteral("99");
        return cst;
    };
    if (o.isNFC) return ctx_.simples() ? deSimples(p.cstPIS) : p.cstPIS;

    const QString& tipo = ctx_.config.vTipoEmpresa;
    // Without a CFOP this is a null character, which equals none of the digits tested below.
    const QChar digitoCfop = item._CFOP.isEmpty() ? QChar() : item._CFOP.at(0);
    const int n = o.natureza;
    if (tipo == QLatin1String("E") || tipo == QLatin1String("S")) {
        if (o.tipoLancamento == 0) return QStringLiteral("08");
        // Only sales under Simples go through the replacement; company type "E" shares the rest of
        // this block but takes the product's situation for a sale.
        if (n == 0 && ctx_.simples()) return deSimples(p.cstPIS);
        if (n == 1 || n == 2 || n == 7) return QStringLiteral("99");
        if (n == 9 && !o.chkImportacao) return QStringLiteral("70");
        return p.cstPIS;
    }
    if (tipo == QLatin1String("N")) {
        if (o.tipoLancamento == 0) return QStringLiteral("08");
        if (n == 1) return QStringLiteral("99");
        if (n == 2) return QStringLiteral("49");
        // The first CFOP digit separates transfers coming in (1, 2, 3), which take 98, from the
        // others, which take 49.
        if (n == 7)
            return (digitoCfop == QLatin1Char('1') || digitoCfop == QLatin1Char('2') || digitoCfop == QLatin1Char('3'))
                       ? QStringLiteral("98")
                       : QStringLiteral("49");
        if (n == 9 && !o.chkImportacao) return QStringLiteral("70");
        return p.cstPIS;
    }
    if (tipo == QLatin1String("R")) {
        if (o.tipoLancamento == 0) return QStringLiteral("08");
        // A customer's return turns the product's sale situation into an entry one: "01" becomes
        // "50" and "06" becomes "73". Situations outside the list pass through as they are.
        if (n == 1) {
            const QString& c = p.cstPIS;
            if (c == QLatin1String("01") || c == QLatin1String("02") || c == QLatin1String("03"))
                return QStringLiteral("50");
            if (c == QLatin1String("05")) return QStringLiteral("75");
            if (c == QLatin1String("04") || c == QLatin1String("06")) return QStringLiteral("73");
            if (c == QLatin1String("07")) return QStringLiteral("71");
            if (c == QLatin1String("08")) return QStringLiteral("74");
            if (c == QLatin1String("09")) return QStringLiteral("72");
            return c;
        }
        if (n == 2) return QStringLiteral("49");
        if (n == 7) {
            // a transfer with an entry CFOP has no situation here
            if (digitoCfop == QLatin1Char('4') || digitoCfop == QLatin1Char('5') || digitoCfop == QLatin1Char('6'))
                return QStringLiteral("49");
            return QString();
        }
        return p.cstPIS;
    }
    // A company type other than E, S, N or R gets an empty situation.
    return QString();
}

// For a product the PIS situation decides between the full value and zero, so it must be on the
// item already. For a service the company type decides, and the situation is not looked at.
Currency TCstItem::definirBasePisCofins(const TItemNF& item, Currency valor) {
    if (item._isProduto) return cstPisSemTributo(item._CST_PIS) ? Currency() : valor;
    const QString& tipo = ctx_.config.vTipoEmpresa;
    return (tipo == QLatin1String("N") || tipo == QLatin1String("R")) ? valor : Currency();
}

// Shared by PIS and COFINS. A product takes its registered rate unless its situation is untaxed;
// `taxaN` and `taxaR` apply to services alone, by company type, and other types give 0.
double TCstItem::aliquotaPisCofins(const TItemNF& item, const QString& cst, double aliquotaProduto, double taxaN,
                                   double taxaR) {
    if (item._isProduto) return cstPisSemTributo(cst) ? 0 : arredondarCasasDecimais(2, aliquotaProduto);
    const QString& tipo = ctx_.config.vTipoEmpresa;
    if (tipo == QLatin1String("N")) return taxaN;
    if (tipo == QLatin1String("R")) return taxaR;
    return 0;
}

double TCstItem::definirAliquotaPis(const TItemNF& item) {
    // The row is read only for products, because linhaProduto throws when none is in use and a
    // service must still get its rate.
    const double produto = item._isProduto ? ctx_.linhaProduto().aliquotaPis : 0;
    return aliquotaPisCofins(item, item._CST_PIS, produto, 0.65, 1.65);
}

double TCstItem::definirAliquotaCofins(const TItemNF& item) {
    // Same path as PIS but judged by the item's COFINS situation; a service pays 3 or 7.6
    // according to the company type.
    const double produto = item._isProduto ? ctx_.linhaProduto().aliquotaCofins : 0;
    return aliquotaPisCofins(item, item._CST_COFINS, produto, 3, 7.6);
}

double TCstItem::retornarAliquotaCreditoSN() {
    if (ctx_.isNFC()) return 0;
    // A final consumer gets no credit rate. Without a recipient this test is passed over, and the
    // rate comes from the panel's CST or from the product.
    if (ctx_.venda.dest && ctx_.venda.dest->_indFinal == 1) return 0;
    if (ctx_.opcoes.painelImpostosAberto)
        return arredondarCasasDecimais(2, ctx_.tabelas.aliquotaCreditoSN(ctx_.opcoes.cbxCST));
    return arredondarCasasDecimais(2, ctx_.linhaProduto().AliqCredSN);
}

QString TCstItem::definirCestItem(TItemNF& item) {
    const QString cest = ctx_.tabelas.cest(item._codigo_NCM);
    // An empty answer does not erase a CEST the item already has, so the returned text and the
    // item's field can differ.
    if (!cest.isEmpty()) item._CEST_Opc = cest;
    return cest;
}

QString TCstItem::getIESubstitutoTributario() {
    const TImpostosNF* t = ctx_.venda.totaisNF.get();
    if (!t) return QString();
    // The three amounts are added before the test, so one of them is enough: ST 0 with 12,50 of
    // ICMS for the recipient's state still looks up the registration. The note's totals must be up
    // to date before this call.
    if ((t->_vIcmsSTProdutos + t->_vICMSUFDest_Opc + t->_vFCPUFDest_Opc) <= Currency() || !ctx_.isNotaDeVenda())
        return QString();
    const QString ie = ctx_.tabelas.inscricaoSubstitutoTributario(ctx_.ufDestinatario());
    return ie.isEmpty() ? QString() : retornarSomenteNumeros(ie);
}

QString carregarCnpjCpfContabilista(db::Conexao& conexao) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("select dsCNPJ, dsCPF from CONTABILISTA"));
    q.open();
    if (q.eof()) return QString();
    // Counts digits after removing punctuation. A 14-digit CNPJ wins; failing that an 11-digit CPF
    // is taken, and otherwise the result is empty. Only the first row of the table is read.
    const QString cnpj = retornarSomenteNumeros(q.campo(QStringLiteral("dsCNPJ")).asString());
    if (cnpj.size() == 14) return cnpj;
    const QString cpf = retornarSomenteNumeros(q.campo(QStringLiteral("dsCPF")).asString());
    return cpf.size() == 11 ? cpf : QString();
}
