#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

#include "platform/Excecao.h"

// Routing of a "DLL" port through a printer maker's library. This header holds
// the base class and the registry the receipt-printer component consults; the
// library hooks register themselves here. With nothing registered, a "DLL"
// port answers "Nenhuma biblioteca de modo USB encontrada".

class EPdvPosPrinterHook : public Excecao {
public:
    using Excecao::Excecao;
};

class TPdvPosPrinterHook {
public:
    TPdvPosPrinterHook() = default;
    // The owner calls Shutdown before freeing a hook (a destructor cannot
    // reach the overrides of a derived class).
    virtual ~TPdvPosPrinterHook() = default;
    TPdvPosPrinterHook(const TPdvPosPrinterHook&) = delete;
    TPdvPosPrinterHook& operator=(const TPdvPosPrinterHook&) = delete;

    virtual bool Initialized() const { return fpInitialized; }
    virtual bool Connected() const { return fpConnected; }
    int PosPrinterModel() const { return fpPosPrinterModel; }
    QString PrinterName() const { return fpPrinterName; }
    QString LibName() const { return fpLibName; }

    virtual void RequireInitialized() {
        if (!Initialized()) throw EPdvPosPrinterHook(NomeDaClasse() + QStringLiteral(" não foi inicializada"));
    }
    virtual void RequireConnected() {
        if (!Connected()) throw EPdvPosPrinterHook(QStringLiteral("Não conectado a impressora ") + fpPrinterName);
    }
    virtual void BindLibraryFunctions() {}
    virtual void ReleaseLibraryFunctions() {}

    virtual void Init() {
        if (Initialized()) return;
        BindLibraryFunctions();
        fpInitialized = true;
        fpConnected = false;
        fpPort.clear();
    }
    virtual void Shutdown() {
        if (!Initialized()) return;
        Close();
        ReleaseLibraryFunctions();
        fpInitialized = false;
    }
    // Port names beginning "USB" or "DLL", in any case, reach the library as "USB".
    virtual void Open(const QString& APort) {
        if (Connected()) return;
        const QString prefixo = APort.left(3).toUpper();
        fpPort = (!prefixo.isEmpty() && QStringLiteral("USB|DLL").contains(prefixo)) ? QStringLiteral("USB") : APort;
        RequireInitialized();
        fpConnected = true;
    }
    virtual void Close() {
        if (!Connected()) return;
        fpPort.clear();
        fpConnected = false;
    }
    virtual void WriteData(const QByteArray& /*AData*/) { RequireConnected(); }
    virtual QByteArray ReadData(int /*NumBytes*/, int /*ATimeOut*/) {
        RequireConnected();
        return {};
    }

    // Class functions of every hook class (hidden, not overridden, by each).
    static bool CanInitilize() { return true; }
    static QString Brand() { return QStringLiteral("NONE"); }

protected:
    // The class name for "%s não foi inicializada".
    virtual QString NomeDaClasse() const { return QStringLiteral("TPdvPosPrinterHook"); }

    bool fpInitialized = false;
    bool fpConnected = false;
    QString fpPrinterName = QStringLiteral("NONE");
    QString fpLibName;
    int fpPosPrinterModel = 1;   // ppEscPosEpson
    QString fpPort;
};

// A registered hook class: its class functions and its constructor.
struct TPdvPosPrinterHookClass {
    std::type_index Tipo;
    std::function<QString()> Brand;
    std::function<bool()> CanInitilize;
    std::function<std::unique_ptr<TPdvPosPrinterHook>()> Create;
};

// The hook classes in order of registration.
inline std::vector<TPdvPosPrinterHookClass>& RegisteredHookClasses() {
    static std::vector<TPdvPosPrinterHookClass> classes;
    return classes;
}

// Appends a class unless it is already registered.
inline void AddHookClass(const TPdvPosPrinterHookClass& classe) {
    auto& classes = RegisteredHookClasses();
    for (const auto& c : classes)
        if (c.Tipo == classe.Tipo) return;
    classes.push_back(classe);
}

template <class T>
void AddHookClass() {
    AddHookClass(TPdvPosPrinterHookClass{std::type_index(typeid(T)), [] { return T::Brand(); },
                                         [] { return T::CanInitilize(); },
                                         [] { return std::unique_ptr<TPdvPosPrinterHook>(new T()); }});
}
