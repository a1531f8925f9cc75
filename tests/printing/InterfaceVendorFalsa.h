#pragma once
// Vendor libraries that record each call ("Funcao(arg, arg)") and answer from
// a table (default 1), installed for the lifetime of the object.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include "devices/InterfaceVendor.h"

// Both tables are keyed by the exact text recorded before the parenthesis. A misspelt key raises
// no error: the call still answers 1 and its buffer stays as the caller passed it.
struct RegistroVendor {
    QStringList chamadas;
    QMap<QString, int> respostas;   // by function name; missing: 1
    QMap<QString, QByteArray> buffers;   // what a buffer-filling call writes

    // The call is logged before the answer is looked up, so a refused call appears in the list
    // too. Arguments are joined without escaping: ("f", {"a", "b"}) and ("f", {"a, b"}) both give
    // "f(a, b)".
    int responder(const QString& funcao, const QStringList& args = {}) {
        chamadas << funcao + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
        return respostas.value(funcao, 1);
    }
    // Overwrites the start of the caller's buffer and keeps its size, as a library writing into
    // caller memory would. With a 10-byte buffer, a 4-byte value replaces the first 4 bytes and
    // leaves the other 6, while a 12-byte value is cut to its first 10.
    void preencher(const QString& funcao, QByteArray& buffer) const {
        if (!buffers.contains(funcao)) return;
        const QByteArray b = buffers.value(funcao);
        buffer.replace(0, std::min(b.size(), buffer.size()), b.left(buffer.size()));
    }
};

// Latin-1 gives one character per byte, so no byte is lost in the record, even one that is not
// valid UTF-8.
inline QString txt(const QByteArray& b) { return QString::fromLatin1(b); }

class DarumaFalsa : public TInterfaceDaruma {
public:
    // Holds a reference to the record, which must outlive the fake. The destructor installs null
    // and not the interface that was there before, so fakes of the same vendor do not nest.
    explicit DarumaFalsa(RegistroVendor& r) : r_(r) { definirInterfaceDaruma(this); }
    ~DarumaFalsa() override { definirInterfaceDaruma(nullptr); }
    int iImprimirTexto_DUAL_DarumaFramework(const QByteArray& texto, int tamanho) override {
        return r_.responder(QStringLiteral("iImprimirTexto_DUAL_DarumaFramework"), {txt(texto), QString::number(tamanho)});
    }
    int eAbrirGaveta_ECF_Daruma() override { return r_.responder(QStringLiteral("eAbrirGaveta_ECF_Daruma")); }
    int iCCDAbrirSimplificado_ECF_Daruma(const QByteArray& a, const QByteArray& b, const QByteArray& c,
                                         const QByteArray& d) override {
        return r_.responder(QStringLiteral("iCCDAbrirSimplificado_ECF_Daruma"), {txt(a), txt(b), txt(c), txt(d)});
    }
    int iCCDImprimirTexto_ECF_Daruma(const QByteArray& t) override {
        return r_.responder(QStringLiteral("iCCDImprimirTexto_ECF_Daruma"), {txt(t)});
    }
    int iTEF_Fechar_ECF_Daruma() override { return r_.responder(QStringLiteral("iTEF_Fechar_ECF_Daruma")); }
    int iRGAbrir_ECF_Daruma(const QByteArray& i) override {
        return r_.responder(QStringLiteral("iRGAbrir_ECF_Daruma"), {txt(i)});
    }
    int iRGImprimirTexto_ECF_Daruma(const QByteArray& t) override {
        return r_.responder(QStringLiteral("iRGImprimirTexto_ECF_Daruma"), {txt(t)});
    }
    int iRGFechar_ECF_Daruma() override { return r_.responder(QStringLiteral("iRGFechar_ECF_Daruma")); }
    int iLeituraX_ECF_Daruma() override { return r_.responder(QStringLiteral("iLeituraX_ECF_Daruma")); }
    int iReducaoZ_ECF_Daruma(const QByteArray& d, const QByteArray& h) override {
        return r_.responder(QStringLiteral("iReducaoZ_ECF_Daruma"), {txt(d), txt(h)});
    }
    // The buffer is filled whatever the configured answer is, so a test can pair a refusal code
    // with data. The record shows no argument for it.
    int rRetornarVendaBruta_ECF_Daruma(QByteArray& v) override {
        r_.preencher(QStringLiteral("rRetornarVendaBruta_ECF_Daruma"), v);
        return r_.responder(QStringLiteral("rRetornarVendaBruta_ECF_Daruma"));
    }
    int rRetornarInformacao_ECF_Daruma(const QByteArray& i, QByteArray& ret) override {
        r_.preencher(QStringLiteral("rRetornarInformacao_ECF_Daruma"), ret);
        return r_.responder(QStringLiteral("rRetornarInformacao_ECF_Daruma"), {txt(i)});
    }
    int iCFCancelar_ECF_Daruma() override { return r_.responder(QStringLiteral("iCFCancelar_ECF_Daruma")); }
    int rLerAliquotas_ECF_Daruma(QByteArray& a) override {
        r_.preencher(QStringLiteral("rLerAliquotas_ECF_Daruma"), a);
        return r_.responder(QStringLiteral("rLerAliquotas_ECF_Daruma"));
    }

private:
    RegistroVendor& r_;
};

class EpsonFalsa : public TInterfaceEpson {
public:
    explicit EpsonFalsa(RegistroVendor& r) : r_(r) { definirInterfaceEpson(this); }
    ~EpsonFalsa() override { definirInterfaceEpson(nullptr); }
    int ImprimeTextoTag(const QByteArray& t) override { return r_.responder(QStringLiteral("ImprimeTextoTag"), {txt(t)}); }
    int ConfiguraTaxaSerial(int v) override {
        return r_.responder(QStringLiteral("ConfiguraTaxaSerial"), {QString::number(v)});
    }
    // The prefix tells this call from the Bematech one of the same name in the shared list; the
    // answer table needs it too.
    int IniciaPorta(const QByteArray& p) override { return r_.responder(QStringLiteral("Epson.IniciaPorta"), {txt(p)}); }
    int FechaPorta() override { return r_.responder(QStringLiteral("Epson.FechaPorta")); }

private:
    RegistroVendor& r_;
};

class BematechFalsa : public TInterfaceBematech {
public:
    explicit BematechFalsa(RegistroVendor& r) : r_(r) { definirInterfaceBematech(this); }
    ~BematechFalsa() override { definirInterfaceBematech(nullptr); }
    int ConfiguraModeloImpressora(int m) override {
        return r_.responder(QStringLiteral("ConfiguraModeloImpressora"), {QString::number(m)});
    }
    int IniciaPorta(const QByteArray& p) override { return r_.responder(QStringLiteral("Bematech.IniciaPorta"), {txt(p)}); }
    int FechaPorta() override { return r_.responder(QStringLiteral("Bematech.FechaPorta")); }
    // Printer commands hold unprintable bytes, so they are recorded in hexadecimal: the bytes 1B
    // 40 with n = 2 give "ComandoTX(1B 40, 2)". The number is the one the caller passed, not the
    // array's length.
    int ComandoTX(const QByteArray& c, int n) override {
        return r_.responder(QStringLiteral("ComandoTX"), {QString::fromLatin1(c.toHex(' ').toUpper()), QString::number(n)});
    }

private:
    RegistroVendor& r_;
};

// The Bematech library with its text and cut calls recorded too.
class BematechRegistrada : public BematechFalsa {
public:
    // The base constructor already installs this object; the calls added below are reached through
    // the same pointer by virtual dispatch. The base keeps its reference private, hence the second
    // one here.
    explicit BematechRegistrada(RegistroVendor& r) : BematechFalsa(r), reg_(r) {}
    int FormataTX(const QByteArray& t, int a, int b, int c, int d, int e) override {
        return reg_.responder(QStringLiteral("FormataTX"), {txt(t), QString::number(a), QString::number(b),
                                                             QString::number(c), QString::number(d),
                                                             QString::number(e)});
    }
    int AcionaGuilhotina(int m) override {
        return reg_.responder(QStringLiteral("AcionaGuilhotina"), {QString::number(m)});
    }

private:
    RegistroVendor& reg_;
};

// The three libraries at once, recording into one list.
struct VendorFalso {
    // Declared before the fakes, so it is built before and destroyed after the objects that refer
    // to it.
    RegistroVendor registro;
    DarumaFalsa daruma{registro};
    EpsonFalsa epson{registro};
    // This is the plain fake, so FormataTX and AcionaGuilhotina leave no entry in the list; a test
    // that needs them uses BematechRegistrada.
    BematechFalsa bematech{registro};
    QStringList& chamadas() { return registro.chamadas; }
};
