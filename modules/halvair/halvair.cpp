// halvair.dll, the device module of the reduced environment sensor (vendor id
// 0xFFFF, product id 0x0002); its exports are the shared sensor exports.
#include "modules/shared/EnvSensorModule.h"

CEnvSensorModule* EnvSensorModule() {
    static CEnvSensorModule* s_pModule = new CEnvSensorModule(ENV_SENSOR_AIR);
    return s_pModule;
}
