// halvmix.dll, the device module of the combined environment and pulse sensor
// (vendor id 0x1234, product id 0x1010); its exports are the shared sensor exports.
#include "modules/shared/EnvSensorModule.h"

CEnvSensorModule* EnvSensorModule() {
    static CEnvSensorModule* s_pModule = new CEnvSensorModule(ENV_SENSOR_MIX);
    return s_pModule;
}
