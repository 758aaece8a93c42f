#pragma once

#include "core/monitor/HardwareSensors.h"

#include <QList>
#include <QString>

#include <mutex>

namespace norv {

class FanGuard;
class PreferencesStore;

/**
 * HardwareSensors answered from Linux hwmon below a root directory. Temperature candidates: the
 * applesmc labels TC0P, TC0D, TC0E, TC0F, TCPU, Tp0P, then coretemp "Package id 0", k10temp and
 * zenpower Tctl/Tdie, cpu_thermal, then the x86_pkg_temp and acpitz thermal zones.
 *
 * An RPM target is fanN_manual = 1 + fanN_output (applesmc) or fanN_target; a duty is
 * pwmN_enable = 1 + pwmN (0..255). Before the first write the fan's original mode file and value
 * are saved in the store ("fan.savedMode.<i>") and handed to the crash guard; giving control back
 * writes the saved value and reads it back. A file without write permission fails like a refused
 * write. A value of 0, which would stop the fan, is never written.
 */
class HwmonSensors final : public HardwareSensors
{
public:
    HwmonSensors(const QString &root, PreferencesStore &store, FanGuard *guard = nullptr);

    bool isAvailable() const override { return m_available; }
    std::optional<double> cpuTemperatureCelsius() override;
    int fanCount() override;
    std::optional<int> fanActualRPM(int index) override;
    std::optional<int> fanTargetRPM(int index) override;
    std::optional<int> fanMinimumRPM(int index) override;
    std::optional<int> fanMaximumRPM(int index) override;
    FanControls fanControls(int index) override;
    std::optional<int> fanDuty(int index) override;
    bool setFanTargetRPM(int index, int rpm) override;
    bool setFanDuty(int index, int duty) override;
    bool restoreAutomaticControl(int index) override;
    bool restoreAutomaticControl() override;

    static QString savedModeKey(int index);

private:
    struct Fan
    {
        QString dir;  ///< hwmon directory, ending in '/'
        QString chip; ///< its "name"
        int n = 1;    ///< the N of fanN_*
    };

    std::optional<int> readFanValue(int index, const char *suffix);
    /** Saves the mode file's value once, switches it to `manualValue` (unless empty) and writes
     *  `value` to `speedFile`. */
    bool takeAndWrite(int index, const QString &modeFile, const QString &manualValue,
                      const QString &speedFile, const QString &value);
    bool restoreLocked(int index);
    QString relative(const QString &path) const;

    QString m_root;
    PreferencesStore &m_store;
    FanGuard *m_guard;
    bool m_available = false;
    QList<Fan> m_fans;
    QStringList m_temperatureInputs;
    std::mutex m_mutex;
};

} // namespace norv
