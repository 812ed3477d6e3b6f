// The halvmix device module's exports.
