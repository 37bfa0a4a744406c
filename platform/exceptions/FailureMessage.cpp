/*
 * Turns a caught exception into user text by rethrowing it and letting the first matching handler
 * choose, so derived types must stand before their bases.
 */
#include "FailureMessage.h"

#include "Exceptions.h"

#include <new>

std::optional<QString> FailureMessage(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const EAbort&) {
        return std::nullopt;
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
