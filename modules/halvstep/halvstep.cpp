// The halvstep device module's exports.
